#pragma once
// What monitor tests hand a session as its browser: every text it was sent.
#include "facility/MonitorService.h"

#include <Poco/JSON/Parser.h>

#include <mutex>
#include <string>
#include <vector>

namespace tvq::test {

// Everything one browser was sent.
struct MonitorInbox {
    std::mutex mutex;
    std::vector<std::string> texts;
    MonitorService::Send send()
    {
        return [this](const std::string& text) {
            std::lock_guard<std::mutex> lock(mutex);
            texts.push_back(text);
        };
    }
    std::vector<Poco::JSON::Object::Ptr> ofType(const std::string& type)
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<Poco::JSON::Object::Ptr> out;
        for (const auto& t : texts) {
            auto o = Poco::JSON::Parser().parse(t).extract<Poco::JSON::Object::Ptr>();
            if (o->getValue<std::string>("type") == type)
                out.push_back(o);
        }
        return out;
    }
    std::vector<std::string> all()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return texts;
    }
};

} // namespace tvq::test
