#pragma once
// Reading one value of an INI settings file the way private-profile readers do:
// section and key names compare case-insensitively, the first matching key of the
// first matching section wins, blanks around names and values are dropped and a
// value wrapped in one pair of matching quotes loses them.
#include <string>

// True and the value (cut to `max_chars`) when the key exists; false leaves `out`.
bool log_profile_read(const std::string& path, const std::string& section,
                      const std::string& key, std::string& out, size_t max_chars = 1023);
