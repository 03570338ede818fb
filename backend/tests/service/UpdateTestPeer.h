#pragma once
// A local HTTPS server for the update check: a test CA and a server certificate for
// 127.0.0.1 made with openssl in a folder of the test's, and the Python peer serving a
// document folder with them. The update client is pointed at the test CA, never at the
// system's store.

#include "support/PythonPeer.h"

#include "service/UpdateCheck.h"

#include <Poco/File.h>
#include <Poco/Path.h>
#include <Poco/Process.h>
#include <Poco/UUIDGenerator.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace tvq::test {

class UpdateTestPeer {
public:
    UpdateTestPeer()
        : dir_(Poco::Path::temp() + "tvq-update-" + Poco::UUIDGenerator::defaultGenerator().createRandom().toString() +
               "/") {
        Poco::File(dir_ + "docs").createDirectories();
        makeCa("ca");
        makeCa("otherca");
        makeServerCert("ca", "srv", "subjectAltName=IP:127.0.0.1,DNS:localhost");
        makeServerCert("ca", "wrongname", "subjectAltName=DNS:elsewhere.invalid");
        peer_ = std::make_unique<PythonPeer>("https_peer.py",
                                             std::vector<std::string>{dir_ + "srv.pem", dir_ + "srv.key", docs()});
        port_ = std::stoi(peer_->readLine());
    }
    ~UpdateTestPeer() {
        peer_.reset();
        setUpdateSettings({});
        try {
            Poco::File(dir_).remove(true);
        } catch (...) {
        }
    }

    // Starts a second server with the certificate named for another host.
    int startWrongNamePeer() {
        wrong_ = std::make_unique<PythonPeer>(
            "https_peer.py", std::vector<std::string>{dir_ + "wrongname.pem", dir_ + "wrongname.key", docs()});
        return std::stoi(wrong_->readLine());
    }

    std::string url(const std::string& path, int port = 0) const {
        return "https://127.0.0.1:" + std::to_string(port ? port : port_) + path;
    }
    std::string docs() const { return dir_ + "docs"; }
    std::string caFile() const { return dir_ + "ca.pem"; }
    std::string otherCaFile() const { return dir_ + "otherca.pem"; }
    void writeDoc(const std::string& name, const std::string& content) const {
        std::ofstream(docs() + "/" + name, std::ios::binary) << content;
    }
    // Points the update client at a manifest of this server, trusting the test CA.
    void configure(const std::string& manifestPath) const {
        setUpdateSettings({url(manifestPath), caFile()});
    }

private:
    void run(const std::vector<std::string>& args) const {
        Poco::Pipe out;
        Poco::ProcessHandle h = Poco::Process::launch("/usr/bin/openssl", args, dir_, nullptr, &out, &out);
        Poco::PipeInputStream in(out);
        std::string sink((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (h.wait() != 0) throw std::runtime_error("openssl failed: " + sink);
    }
    void makeCa(const std::string& name) const {
        run({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
             name + ".key", "-out", name + ".pem", "-days", "2", "-subj", "/CN=Test " + name, "-addext",
             "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
    }
    void makeServerCert(const std::string& ca, const std::string& name, const std::string& san) const {
        std::ofstream(dir_ + name + ".ext") << san << "\nbasicConstraints=CA:FALSE\n"
                                            << "keyUsage=digitalSignature\nextendedKeyUsage=serverAuth\n";
        run({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", name + ".key",
             "-out", name + ".csr", "-subj", "/CN=" + name});
        run({"x509", "-req", "-in", name + ".csr", "-CA", ca + ".pem", "-CAkey", ca + ".key", "-CAcreateserial",
             "-out", name + ".pem", "-days", "2", "-extfile", name + ".ext"});
    }

    std::string dir_;
    std::unique_ptr<PythonPeer> peer_;
    std::unique_ptr<PythonPeer> wrong_;
    int port_ = 0;
};

}  // namespace tvq::test
