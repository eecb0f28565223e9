#include "ProgramFolders.h"

namespace Platform {

bool startedInProgramsPlace() {
    return false;
}

QString roamingDataFolder() {
    return {};
}

}  // namespace Platform
