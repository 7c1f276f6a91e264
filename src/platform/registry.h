// The few registry keys the game keeps, in a small text file under os::HomeDir().
//
// The file holds one "[key path]" line per key and "name=value" lines under it. Only string
// values exist; keys are compared without regard to case, as the registry does.
#pragma once

#include <string>

namespace reg {

bool KeyExists(const std::string& key);
// Creates the key when absent; true when it exists afterwards.
bool CreateKey(const std::string& key);
// False when the key or the value is absent.
bool QueryString(const std::string& key, const std::string& name, std::string* value);
// Creates the key when absent.
bool SetString(const std::string& key, const std::string& name, const std::string& value);

// The file behind the store (for tests).
std::string StorePath();

}  // namespace reg
