// The game's version, which --version prints and every recording carries.
#pragma once

#include <string_view>

std::string_view GameVersion();
