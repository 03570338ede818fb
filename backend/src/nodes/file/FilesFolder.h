#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

namespace tvq::nodes {

// What is known of a file without its contents; all zero when it is no regular file.
struct FileStat {
    bool exists = false;
    uint64_t size = 0;
    int64_t modifiedNs = 0;
    bool operator==(const FileStat& o) const {
        return exists == o.exists && size == o.size && modifiedNs == o.modifiedNs;
    }
};

enum ReadOutcome : int32_t { ReadOk = 0, ReadMissing = 1, ReadTooLarge = 2, ReadOutside = 3, ReadFailed = 4 };

// The service's data folder under which a relative files folder lies. Set once by the
// service (and by tests); by default $PROGRAMDATA/Kestrabond/Norvelcom/Tolvareen/ or the
// executable's folder.
void setFilesDataRoot(const std::string& root);
std::string filesDataRoot();

// The configured folder text ("file.directory"): empty means "files" under the data root,
// a relative folder lies under the data root, an absolute folder is used unchanged.
void setFilesDirectory(const std::string& folderText);
std::filesystem::path filesDirectory();
bool resolveFilesDirectory(std::filesystem::path& folder, std::string& error);
bool filesDirectoryFinalPath(std::filesystem::path& folder, std::string& error);

std::string checkFileName(const std::string& name);
bool isReservedDeviceName(const std::string& component);
// Turns a configured file name into a path that provably lies inside the files folder.
bool resolveFilePath(const std::string& name, std::filesystem::path& path, std::string& error);
// Where an open descriptor really points to (links resolved by the kernel).
bool finalPathOfFd(int fd, std::filesystem::path& path);
// True when candidate lies strictly below folder, comparing path elements exactly.
bool isInsideFolder(const std::filesystem::path& folder, const std::filesystem::path& candidate);

ReadOutcome readFileSafely(const std::filesystem::path& path, uint64_t limit, std::string& content, FileStat& stat,
                           std::string& error);
FileStat statFile(const std::filesystem::path& path);
std::shared_ptr<std::mutex> lockForPath(const std::filesystem::path& path);
std::string formatTimestamp(const FileStat& stat);
std::string systemErrorText(int code);

std::string toUtf8(const std::filesystem::path& path);
// Throws std::invalid_argument for text that is not valid UTF-8.
std::filesystem::path toPath(const std::string& text);
std::string trim(const std::string& text);

} // namespace tvq::nodes
