// Library context and browse handles: the flat functions over the mDNS browser.

#include "facility/rixa/RixaContext.h"

#include <algorithm>
#include <cstring>
#include <new>

// Owns the text behind the pointers that the list calls hand out. Those pointers hold until the
// next list call of the same kind on this handle, or until the handle is closed.
struct rixa_browse {
    rixa_context* ctx = nullptr;
    bool counted = true;
    std::vector<rixa::PublishedDevice> devices;
    std::vector<rixa::PublishedService> services;
    std::vector<std::string> joinedTxt;
};

extern "C" {

int rixa_context_create(rixa_context** out) {
    if (!out) return RIXA_EINVAL;
    try {
        *out = new rixa_context();
        return RIXA_OK;
    } catch (...) {
        return RIXA_ENOMEM;
    }
}

// The discovery thread works on the tables inside the context, so it is stopped before the delete.
// Browse handles must be closed earlier, because closing one reads its context pointer.
void rixa_context_free(rixa_context* ctx) {
    if (!ctx) return;
    try {
        rixa::destroyDiscovery(*ctx);
    } catch (...) {
    }
    delete ctx;
}

// Null selects the empty name. Discovery reads its interface only when it starts, so a running
// browser keeps its adapter, while device requests read the control interface each time.
int rixa_set_interface(rixa_context* ctx, const char* iface) {
    if (!ctx) return RIXA_EINVAL;
    try {
        ctx->discoveryInterface = iface ? iface : "";
        ctx->controlInterface = ctx->discoveryInterface;
        return RIXA_OK;
    } catch (...) {
        return RIXA_EINTERNAL;
    }
}

int rixa_browse_open(rixa_context* ctx, rixa_browse** out) {
    if (!ctx || !out) return RIXA_EINVAL;
    try {
        // Does nothing when the thread already runs, so all handles of a context share one browser
        // and one set of tables.
        if (!rixa::discoveryStart(*ctx)) return RIXA_ENETWORK;
        auto* handle = new rixa_browse();
        handle->ctx = ctx;
        ++ctx->browseHandles;
        *out = handle;
        return RIXA_OK;
    } catch (...) {
        return RIXA_ENOMEM;
    }
}

void rixa_browse_close(rixa_browse* browse) {
    if (!browse) return;
    // The last handle to close stops the thread: with two open, the first close leaves a count of
    // 1 and the browser runs on. The tables stay filled, so a later open starts with the devices
    // already found.
    if (browse->ctx && browse->counted && --browse->ctx->browseHandles <= 0) {
        try {
            rixa::discoveryStop(*browse->ctx);
        } catch (...) {
        }
    }
    delete browse;
}

int rixa_browse_add_type(rixa_context* ctx, const char* serviceType) {
    if (!ctx || !serviceType) return RIXA_EINVAL;
    try {
        // The discovery thread reads this list while it builds queries and sorts PTR answers. A
        // type is matched against the end of decoded names, which finish in a dot, so it must be
        // written like "_http._tcp.local.".
        std::lock_guard<std::mutex> lock(ctx->discovery.mutex);
        auto& types = ctx->discovery.addedTypes;
        if (std::find(types.begin(), types.end(), serviceType) == types.end()) types.emplace_back(serviceType);
        return RIXA_OK;
    } catch (...) {
        return RIXA_EINTERNAL;
    }
}

int rixa_browse_poll(rixa_browse* browse, size_t minDevices, uint32_t timeoutMs) {
    if (!browse || !browse->ctx) return RIXA_EINVAL;
    try {
        // The number found is dropped: RIXA_OK also covers a timeout with fewer devices than asked
        // for.
        rixa::discoveryWait(*browse->ctx, minDevices, timeoutMs);
        return RIXA_OK;
    } catch (...) {
        return RIXA_EINTERNAL;
    }
}

int rixa_list_devices(rixa_browse* browse, rixa_device_info* items, size_t capacity, size_t* count) {
    if (!browse || !browse->ctx || !count) return RIXA_EINVAL;
    try {
        browse->devices = rixa::snapshotDevices(*browse->ctx);
        const size_t total = browse->devices.size();
        // Asking only for the number replaces the snapshot too, so pointers from an earlier call
        // are stale here as well. The table may grow before the next call, which then cuts the
        // list to capacity.
        if (!items) {
            *count = total;
            return RIXA_OK;
        }
        const size_t n = std::min(total, capacity);
        for (size_t i = 0; i < n; ++i) {
            const rixa::PublishedDevice& d = browse->devices[i];
            items[i] = rixa_device_info{d.name.c_str(), d.fqdn.c_str(), d.manufacturer.c_str(), d.model.c_str(),
                                        d.ipv4,         d.controlPort,  d.cmcPort,              0,
                                        0};
        }
        *count = n;
        return RIXA_OK;
    } catch (...) {
        return RIXA_EINTERNAL;
    }
}

int rixa_list_services(rixa_browse* browse, const char* serviceType, rixa_service_info* items, size_t capacity,
                       size_t* count) {
    if (!browse || !browse->ctx || !serviceType || !count) return RIXA_EINVAL;
    try {
        browse->services = rixa::snapshotServices(*browse->ctx, serviceType);
        // Kept index for index with services, since the items below pair services[i] with
        // joinedTxt[i].
        browse->joinedTxt.clear();
        for (const rixa::PublishedService& s : browse->services) {
            // Pairs a=1 and b without a value become "a=1", a zero byte, "b=" and a zero byte. A
            // missing value and an empty one look the same here.
            std::string joined;
            for (const auto& [key, value] : s.txt) {
                joined += key;
                joined += '=';
                joined += value;
                joined += '\0';
            }
            // c_str()'s terminator is the empty text that ends the list.
            browse->joinedTxt.push_back(std::move(joined));
        }
        const size_t total = browse->services.size();
        if (!items) {
            *count = total;
            return RIXA_OK;
        }
        const size_t n = std::min(total, capacity);
        for (size_t i = 0; i < n; ++i) {
            const rixa::PublishedService& s = browse->services[i];
            items[i] = rixa_service_info{s.serviceType.c_str(), s.instance.c_str(), s.host.c_str(),
                                         s.ipv4,                s.port,             browse->joinedTxt[i].c_str()};
        }
        *count = n;
        return RIXA_OK;
    } catch (...) {
        return RIXA_EINTERNAL;
    }
}

int rixa_discovery_faults(rixa_context* ctx, uint64_t* count, char* text, size_t capacity) {
    if (!ctx || !count) return RIXA_EINVAL;
    try {
        std::lock_guard<std::mutex> lock(ctx->discovery.mutex);
        *count = ctx->discovery.faults;
        if (text && capacity > 0) {
            // One byte is kept for the terminator: a buffer of 10 takes at most 9 characters of
            // the fault text.
            const size_t n = std::min(capacity - 1, ctx->discovery.lastFault.size());
            std::memcpy(text, ctx->discovery.lastFault.data(), n);
            text[n] = '\0';
        }
        return RIXA_OK;
    } catch (...) {
        return RIXA_EINTERNAL;
    }
}

} // extern "C"
