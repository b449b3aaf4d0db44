// The toolbar's dispatch of bus words: decoding, checks and the stores and events
// they lead to, with an application object but no display. The events posted for
// the GUI thread are dropped after each input. Words that start programs (the
// e-book's "focusReady") are left out; the user settings a login word writes go
// to a folder of the harness's own.
#include <cstdlib>
#include <string>

#include <QCoreApplication>

#include "apps/classbar/src/toolbar/ipc/mq/msg_callback.h"
#include "apps/fuzz/bus_frame.h"
#include "kbus/fuzz/fuzz_target.h"
#include "platform/qt/dpi_awareness.h"
#include "platform/registry.h"

namespace {

QCoreApplication* application() {
    static char* dir = [] {
        static char path[] = "/tmp/classbar-fuzz-XXXXXX";
        char* made = ::mkdtemp(path);
        if (!made)
            std::abort();
        ::setenv("FOLIO_REGISTRY_DIR", made, 1);
        if (auto key = platform::RegistryKey::open(platform::RootKey::CurrentUser, "SOFTWARE\\Melnis", true))
            key->set_string("ProgramData", made);
        return made;
    }();
    (void)dir;
    static int argc = 1;
    static char name[] = "classbar_words_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = [] {
        platform::make_dpi_aware();
        return new QCoreApplication(argc, argv);
    }();
    return app;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* const topics[] = {"shared-bussiness-0", "core-service-persistent", "pptaddin-bussiness-1",
                                         "pollbox-service-persistent"};
    application();
    static MsgCallback* callback = new MsgCallback;
    KBUS::kbus_requestMsg frame;
    std::string type;
    if (!busfuzz::frameOf(data, size, topics, 4, &frame, &type) || type == "ebook")
        return 0;
    callback->onRead(frame);
    QCoreApplication::removePostedEvents(nullptr);
    return 0;
}
