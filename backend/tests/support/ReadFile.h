#pragma once
#include <Poco/FileStream.h>
#include <Poco/StreamCopier.h>

#include <string>

namespace tvq::test {

// The whole content of a file; throws when it cannot be opened.
inline std::string readFile(const std::string& path) {
    Poco::FileInputStream in(path);
    std::string s;
    Poco::StreamCopier::copyToString(in, s);
    return s;
}

} // namespace tvq::test
