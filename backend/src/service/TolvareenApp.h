#pragma once
// The service process: options, data root, configuration, logging, and the start-up and
// shut-down of every service object in their fixed order. It runs in the foreground until
// SIGINT or SIGTERM (or the service manager) asks it to stop.

#include <Poco/Util/OptionSet.h>
#include <Poco/Util/ServerApplication.h>

#include <string>
#include <vector>

namespace tvq {

class TolvareenApp : public Poco::Util::ServerApplication {
public:
    TolvareenApp() = default;
    ~TolvareenApp() override = default;

    // Loads one configuration file into the application's configuration; never throws and
    // never logs (logging does not exist yet while files are loaded).
    void loadConfigFile(const std::string& path);

protected:
    void initialize(Poco::Util::Application& self) override;
    void defineOptions(Poco::Util::OptionSet& options) override;
    int main(const std::vector<std::string>& args) override;

private:
    void handleHelp(const std::string& name, const std::string& value);
    void handleConfig(const std::string& name, const std::string& value);

    bool helpRequested_ = false;
};

}  // namespace tvq
