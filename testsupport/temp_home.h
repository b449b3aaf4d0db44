#pragma once
// Test support: a private home for a test and the programs it starts.
#include <string>
#include <vector>

namespace kbusd_test {

// A fresh folder that HOME, the XDG_* folders (config, data, cache, state, runtime),
// APPDATA, TMPDIR and FOLIO_REGISTRY_DIR point into for the life of the object;
// removed afterwards, and the variables are set back as they were (a process may
// make one after another).
class TempHome {
 public:
  TempHome();
  ~TempHome();
  const std::string& path() const { return path_; }
  // The INI file a bus broker with `<port><ini>folder</ini></port>` publishes its port in.
  std::string iniFile(const std::string& folder) const;

 private:
  void set(const char* name, const std::string& value);

  std::string path_;
  struct Saved {
    std::string name, value;
    bool was_set;
  };
  std::vector<Saved> saved_;
};

}  // namespace kbusd_test
