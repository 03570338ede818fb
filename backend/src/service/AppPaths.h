#pragma once
// Where the executable lives and where the service keeps its state. Both folders end in '/'
// and are fixed once start-up has determined them.

#include <string>

namespace tvq {

extern std::string exeDir;
extern std::string dataRoot;

// Folder of the running executable, ending in '/'.
std::string executableDir();

// The data root for a PROGRAMDATA value: "<programData>/Kestrabond/Norvelcom/Tolvareen/", or
// exeDir when programData is empty. Creates nothing.
std::string dataRootFor(const std::string& programData, const std::string& exeDir);

// Sets exeDir and dataRoot from the executable and the environment and creates the data root;
// a data root that cannot be created falls back to the executable's folder, silently.
void determinePaths();

}  // namespace tvq
