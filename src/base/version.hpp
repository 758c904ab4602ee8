#pragma once
// The version of the build, as --version prints it.

namespace vexo {

// The release number, "0.3.0".
const char* version_number();
// "vexo 0.3.0", with the git revision when built from a checkout: "vexo 0.3.0 (git 1a2b3c4d5e)".
const char* version_line();

}  // namespace vexo
