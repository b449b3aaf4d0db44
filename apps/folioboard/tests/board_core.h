#pragma once
// The board core that the main window's in-process tests run over, installed
// for the helper's life: a vector model whose ink engine is scripted, a fake
// clock, a recorder of usage reports and the white theme; the process-wide
// pages start anew. The window over it must go first.
#include <memory>

#include "apps/folioboard/src/theme.h"
#include "board/canvas/ink_data_settings.h"
#include "board/canvas/tests/test_support.h"
#include "board/scene/board_link.h"
#include "board/scene/page_manager.h"
#include "board/scene/tests/board_fixture.h"

struct BoardCore {
    BoardCore() {
        setInkDataUserId("");
        facade = std::make_unique<CanvasFacade>(std::make_unique<CanvasManager>(quietCollector()));
        setBoardFacade(facade.get());
        setBoardClock(&clock);
        setWhiteboardServices(&services);
        ToolState::instance()->setBusy(false);
        GTopic::setCurrent(&theme);
        PageManager::instance()->setView(nullptr);
        PageManager::instance()->setCurrentIndex(0);
    }
    ~BoardCore() {
        PageManager::instance()->setView(nullptr);
        ToolState::instance()->setView(nullptr);
        GTopic::setCurrent(nullptr);
        setWhiteboardServices(nullptr);
        setBoardClock(nullptr);
        setBoardFacade(nullptr);
    }
    BoardCore(const BoardCore&) = delete;
    BoardCore& operator=(const BoardCore&) = delete;

    FakeEngine engine;
    platform::FakeClock clock{1000};
    RecordingServices services;
    std::unique_ptr<CanvasFacade> facade;
    GTopic::White theme;
};
