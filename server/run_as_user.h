// Giving up root: the server binds its port as root when it must, then runs
// as the user an operator names (--user), with that user's group only.
#pragma once

#include <string>

// "" once the process runs as `name`, else why it cannot. A process that is
// not root may only name itself.
std::string RunAsUser(const std::string& name);
