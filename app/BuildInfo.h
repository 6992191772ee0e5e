// Version text of this build, shown by --version and in logs.
#pragma once

namespace pp {
const char* VersionString();
}
