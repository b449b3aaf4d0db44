#pragma once
// Names from outside (user ids) made safe as one file name: path separators and
// control characters become "_", and no ".." remains, so the name can never leave
// its folder. Ordinary ids pass unchanged.
#include <string>

std::string safeFileName(const std::string& name);
