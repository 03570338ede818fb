#pragma once
// One REST request as the route families see it: the split path, the method, the original
// target and the services.

#include "api/ApiServices.h"

#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>

#include <string>
#include <vector>

namespace tvq {

struct ApiRequest {
    Poco::Net::HTTPServerRequest& request;
    Poco::Net::HTTPServerResponse& response;
    const std::string& method;
    const std::string& target;             // as received, query included
    const std::vector<std::string>& seg;   // seg[0] == "api"
    const ApiServices& services;

    bool is(const char* m) const { return method == m; }
    std::size_t count() const { return seg.size(); }
    bool at(std::size_t i, const char* text) const { return i < seg.size() && seg[i] == text; }
};

}  // namespace tvq
