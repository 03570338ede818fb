/*
 * Works out the two folders the service runs from. determinePaths settles the executable's folder
 * first because it is also the fallback for the data root, both when PROGRAMDATA is unset or empty
 * and when the folder cannot be created.
 */
#include "service/AppPaths.h"

#include <Poco/Environment.h>

#include <cstdlib>
#include <filesystem>

namespace tvq {

std::string exeDir;
std::string dataRoot;

namespace {

std::string withSlash(std::string dir) {
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

}  // namespace

std::string executableDir() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return withSlash(std::filesystem::current_path(ec).string());
    return withSlash(exe.parent_path().string());
}

std::string dataRootFor(const std::string& programData, const std::string& exe) {
    if (programData.empty()) return exe;
    // Trailing slashes are cut so that exactly one joins the parts: "/srv//" gives
    // "/srv/Kestrabond/Norvelcom/Tolvareen/". A lone "/" is kept by the size test.
    std::string base = programData;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return withSlash(base) + "Kestrabond/Norvelcom/Tolvareen/";
}

void determinePaths() {
    exeDir = executableDir();
    const char* pd = std::getenv("PROGRAMDATA");
    dataRoot = dataRootFor(pd ? pd : "", exeDir);
    try {
        std::filesystem::create_directories(dataRoot);
        if (!std::filesystem::is_directory(dataRoot)) dataRoot = exeDir;
    } catch (...) {
        dataRoot = exeDir;
    }
}

}  // namespace tvq
