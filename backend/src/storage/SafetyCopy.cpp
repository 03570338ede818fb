// Numbered safety copies of the configuration, written before an import changes anything.
#include "storage/ConfigTransfer.h"

#include <Poco/DateTimeFormatter.h>
#include <Poco/Exception.h>
#include <Poco/LocalDateTime.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <system_error>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tvq {

namespace {

namespace fs = std::filesystem;

// A local time and a number of at least two digits follow this prefix, so sorting the names as
// text puts the oldest first.
const std::string kCopyPrefix = "config-before-import-";
const std::string kCopySuffix = ".json";
constexpr std::size_t kCopiesKept = 10;

bool isSafetyCopyName(const std::string& name)
{
    // The prefix has 21 characters, so the first test makes sure that a name can hold it; what
    // stands between prefix and suffix is not looked at.
    return name.size() > 20 && name.compare(0, kCopyPrefix.size(), kCopyPrefix) == 0 &&
           name.size() >= kCopySuffix.size() &&
           name.compare(name.size() - kCopySuffix.size(), kCopySuffix.size(), kCopySuffix) == 0;
}

// Safety copies hold node passwords: owner-only file, written completely or reported.
void writeOwnerOnly(const std::string& path, const std::string& text)
{
    // The mode given here counts only when the file is created; the fchmod below covers a file
    // that was already there and is merely truncated.
    const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(), "cannot open file " + path);
    ::fchmod(fd, 0600);
    std::size_t written = 0;
    int error = 0;
    while (written < text.size()) {
        // write may take fewer bytes than it was offered, so each round goes on from the offset
        // reached.
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            // A signal came before any byte was written: the same piece is tried again.
            if (errno == EINTR)
                continue;
            error = errno;
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    // close can report a write error that was held back until then; an earlier error is kept, as
    // it is the first cause.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        // A copy cut short is no copy: it must never be taken for one to restore.
        ::unlink(path.c_str());
        throw std::system_error(error, std::generic_category(), "the file could not be written completely");
    }
}

} // namespace

// Returns the full path of the new copy, or an empty string with the cause in reason; exceptions
// end here and do not reach the caller.
std::string ConfigTransfer::writeSafetyCopy(const std::string& text, std::string& reason, bool& diskFull)
{
    diskFull = false;
    try {
        const fs::path folder(backupFolder_);
        fs::create_directories(folder);
        // Applies to a folder that already existed too, so that only its owner can list or enter
        // it.
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);

        const std::string prefix =
            kCopyPrefix + Poco::DateTimeFormatter::format(Poco::LocalDateTime(), "%Y%m%d-%H%M%S") + "-";
        int number = 1;
        // Finds the number after the highest one used in this second: with 01 and 03 present the
        // copy becomes 04, and the gap is not filled.
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
                continue;
            int value = 0;
            const char* first = name.data() + prefix.size();
            const auto result = std::from_chars(first, name.data() + name.size(), value);
            // from_chars stops at the dot, so "07.json" reads as 7; the upper limit keeps value +
            // 1 from overflowing.
            if (result.ec == std::errc() && value < std::numeric_limits<int>::max())
                number = std::max(number, value + 1);
        }
        // A third digit would break the order of names, as "100" sorts before "99".
        if (number > 99) {
            reason = "too many safety copies within one second";
            return {};
        }
        char numberText[16];
        std::snprintf(numberText, sizeof numberText, "%02d", number);
        const std::string fileName = prefix + numberText + kCopySuffix;
        const std::string fullPath = (folder / fileName).string();
        writeOwnerOnly(fullPath, text);

        std::vector<std::string> copies;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (isSafetyCopyName(name))
                copies.push_back(name);
        }
        std::sort(copies.begin(), copies.end());
        if (copies.size() > kCopiesKept) {
            // With 12 copies present the excess is 2, and the first two names in the sorted list
            // are the oldest.
            const std::size_t excess = copies.size() - kCopiesKept;
            for (std::size_t i = 0; i < excess; ++i) {
                // After the clock was set back the new copy can sort among the oldest; it has to
                // outlive the pruning, since its path is returned.
                if (copies[i] == fileName)
                    continue;
                // The error_code form does not throw, so an old copy that cannot be removed does
                // not turn a written copy into a failure.
                std::error_code ec;
                fs::remove(folder / copies[i], ec);
            }
        }
        return fullPath;
    } catch (const Poco::Exception& e) {
        // displayText() adds the message to the exception's name, which what() would give alone;
        // hence this handler stands before the one for std::exception.
        reason = e.displayText();
    } catch (const std::system_error& e) {
        // std::errc has no constant for an exceeded quota, so EDQUOT is compared by its raw value.
        diskFull = e.code() == std::errc::no_space_on_device || e.code().value() == EDQUOT;
        reason = diskFull ? std::string("the disk is full") : e.what();
    } catch (const std::exception& e) {
        reason = e.what();
    } catch (...) {
        reason = "unknown error";
    }
    return {};
}

// True with an empty path means there was nothing to save, true with a path names the copy
// written, and false leaves the cause in error.
bool ConfigTransfer::takeSafetyCopy(std::string& path, std::string& error, bool& diskFull)
{
    path.clear();
    diskFull = false;
    std::string text;
    std::size_t count = 0;
    try {
        count = exportConfigText(text, true);
    } catch (const Poco::Exception& e) {
        error = "the current configuration could not be read: " + e.displayText();
        return false;
    } catch (...) {
        error = "the current configuration could not be read";
        return false;
    }
    if (count == 0)
        return true;
    std::string reason;
    path = writeSafetyCopy(text, reason, diskFull);
    if (path.empty())
        error = "the safety copy of the current configuration could not be written (" + reason +
                ") - nothing was changed";
    return !path.empty();
}

} // namespace tvq
