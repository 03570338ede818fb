#pragma once
// Dante control and mDNS discovery: a flat interface of rixa_ functions over opaque
// handles. Every function returns a status code (0 ok, negative on failure, texts from
// rixa_strerror) and lets no exception out.

#include <cstddef>
#include <cstdint>
#include <system_error>

extern "C" {

typedef int rixa_status;

enum {
    RIXA_OK = 0,
    RIXA_EINVAL = -1,
    RIXA_ENOMEM = -2,
    RIXA_ETIMEDOUT = -3,
    RIXA_ENETWORK = -4,
    RIXA_ENOTFOUND = -5,
    RIXA_EPROTO = -6,
    RIXA_EREJECTED = -7,
    RIXA_EBUFFER = -8,
    RIXA_ENOTIMPL = -9,
    RIXA_EINTERNAL = -99,
};

typedef struct rixa_context rixa_context;
typedef struct rixa_browse rixa_browse;
typedef struct rixa_device rixa_device;

typedef struct rixa_device_info {
    const char* name;
    const char* fqdn;
    const char* manufacturer;
    const char* model;
    uint32_t ipv4; // network byte order
    uint16_t controlPort;
    uint16_t cmcPort;
    uint16_t numTxChannels;
    uint16_t numRxChannels;
} rixa_device_info;

typedef struct rixa_service_info {
    const char* serviceType;
    const char* instance;
    const char* host;
    uint32_t ipv4; // network byte order
    uint16_t port;
    const char* txt; // "key=value\0" pairs, ended by an empty text
} rixa_service_info;

typedef struct rixa_channel_info {
    uint16_t id;
    int32_t isRx;
    char name[32];
    char reserved[32];
} rixa_channel_info;

typedef struct rixa_subscription_info {
    uint16_t rxChannel;
    char txChannel[32];
    char txDevice[32];
    uint16_t status;
    char statusText[48];
} rixa_subscription_info;

const char* rixa_strerror(int status);

int rixa_context_create(rixa_context** out);
void rixa_context_free(rixa_context* ctx);
int rixa_set_interface(rixa_context* ctx, const char* iface);

int rixa_browse_open(rixa_context* ctx, rixa_browse** out);
void rixa_browse_close(rixa_browse* browse);
int rixa_browse_add_type(rixa_context* ctx, const char* serviceType);
int rixa_browse_poll(rixa_browse* browse, size_t minDevices, uint32_t timeoutMs);
int rixa_list_devices(rixa_browse* browse, rixa_device_info* items, size_t capacity, size_t* count);
int rixa_list_services(rixa_browse* browse, const char* serviceType, rixa_service_info* items, size_t capacity,
                       size_t* count);
// Errors the discovery thread survived: how many so far and the text of the latest
// (copied into text, cut to capacity; text may be null).
int rixa_discovery_faults(rixa_context* ctx, uint64_t* count, char* text, size_t capacity);

int rixa_device_open(rixa_context* ctx, const char* nameOrAddress, rixa_device** out);
void rixa_device_close(rixa_device* device);
int rixa_get_channels(rixa_device* device, int isRx, rixa_channel_info* items, size_t capacity, size_t* count);
int rixa_get_subscriptions(rixa_device* device, rixa_subscription_info* items, size_t capacity, size_t* count);
int rixa_subscribe(rixa_device* device, uint16_t rxChannel, const char* txChannel, const char* txDevice);
int rixa_unsubscribe(rixa_device* device, uint16_t rxChannel);

} // extern "C"

namespace rixa {

class error_category : public std::error_category {
public:
    const char* name() const noexcept override;
    std::string message(int code) const override;
};

const error_category& dante_category() noexcept;

} // namespace rixa
