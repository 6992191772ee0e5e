// Reading served values into the remote-configuration components' fields.
#pragma once

#include <string>

#include "services/RemoteConfigService.h"

namespace pp {

// A served text; a value from the static layer (the key is neither served nor
// a registered default) keeps `current`.
std::string ReadRemoteText(const svc::ConfigValue& value, const std::string& current);

// A served text as it may appear in a log line: at most 64 characters.
std::string LogExcerpt(const std::string& text);

}  // namespace pp
