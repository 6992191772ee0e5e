// Reading served values into the remote-configuration components' fields.
#pragma once

#include <functional>
#include <string>

#include "services/CallbackGate.h"
#include "services/RemoteConfigService.h"

namespace pp {

// A served text; a value from the static layer (the key is neither served nor
// a registered default) keeps `current`.
std::string ReadRemoteText(const svc::ConfigValue& value, const std::string& current);

// A served text as it may appear in a log line: at most 64 characters.
std::string LogExcerpt(const std::string& text);

// The log line of a finished fetch ("Fetch canceled.", ...), the same for both components.
void LogFetchOutcome(svc::TaskOutcome outcome);

// After a fetch, by the service's fetch info: on success asks for activation,
// logs the fetch time and returns true (`taken` runs on the main thread once
// the activation is done); otherwise logs why nothing new came and returns false.
bool ActivateIfFetched(const svc::CallbackGate& gate, std::function<void()> taken);

}  // namespace pp
