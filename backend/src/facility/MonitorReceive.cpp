// The receive thread of a monitor session: multicast RTP in, Opus frames out to the track.
#include "facility/MonitorMessage.h"
#include "facility/MonitorPeer.h"
#include "facility/MonitorRtpReader.h"
#include "facility/MonitorSession.h"
#include "facility/MulticastMembership.h"
#include "core/QuietLog.h"

#include <Poco/Net/MulticastSocket.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/SocketAddress.h>

#include <opus/opus.h>

#include <exception>
#include <vector>

namespace tvq {

namespace {

constexpr int kOpusFrame = 960;               // stereo samples per packet: 20 ms at 48 kHz
constexpr std::size_t kFrameFloats = 2 * kOpusFrame;

struct OpusEncoderHandle {
    OpusEncoder* encoder = nullptr;
    ~OpusEncoderHandle()
    {
        if (encoder)
            opus_encoder_destroy(encoder);
    }
};

} // namespace

void MonitorSession::rxLoop()
{
    receiving_ = true;
    struct Done {
        std::atomic<bool>& flag;
        ~Done() { flag = false; }
    } done{receiving_};

    if (!MonitorRtpReader::validChannels(params_.channels)) {
        logQuietly(logger_, Poco::Message::PRIO_WARNING, "monitor: bad channel count");
        return;
    }
    const MonitorRtpReader reader(params_.codec, params_.channels, params_.left, params_.right);

    OpusEncoderHandle opus;
    int error = 0;
    opus.encoder = opus_encoder_create(48000, 2, OPUS_APPLICATION_AUDIO, &error);
    if (!opus.encoder || error != OPUS_OK) {
        logQuietly(logger_, Poco::Message::PRIO_ERROR, "monitor: opus_encoder_create failed");
        return;
    }
    opus_encoder_ctl(opus.encoder, OPUS_SET_BITRATE(128000));
    opus_encoder_ctl(opus.encoder, OPUS_SET_SIGNAL(OPUS_SIGNAL_MUSIC));

    const std::string where = params_.multicastIp + ":" + std::to_string(params_.port);
    Poco::Net::MulticastSocket socket;
    try {
        // Bound to the group itself: the socket hears only that group's datagrams, so it can
        // neither take over another port of the service nor mix two groups on one port.
        const Poco::Net::SocketAddress group(params_.multicastIp, params_.port);
        socket = Poco::Net::MulticastSocket(Poco::Net::SocketAddress::IPv4);
        socket.bind(group, true);
        socket.setReceiveTimeout(Poco::Timespan(0, 200000));
        // Each join is silent: the line below reports how many succeeded.
        const int joined = joinMulticastOnAllInterfaces(socket, group.host(), nullptr, "monitor");
        logQuietly(logger_, Poco::Message::PRIO_INFORMATION,
                   "monitor RX " + where + " (" + std::to_string(params_.channels) + "ch \xC2\xB7 " + params_.codec +
                       " \xC2\xB7 joined " + std::to_string(joined) + " iface)");
    } catch (const Poco::Exception& e) {
        logQuietly(logger_, Poco::Message::PRIO_ERROR, "monitor RX setup failed (" + where + "): " + e.displayText());
        if (send_)
            send_(monitorMessage("tolvareen.monitor.error", {{"message", "multicast join failed"}}));
        return;
    } catch (...) {
        return;
    }

    std::vector<uint8_t> datagram(65536, 0);
    Poco::Net::SocketAddress sender;
    std::vector<float> pcm;
    pcm.reserve(4 * kFrameFloats);
    unsigned char packet[4000];

    while (running_) {
        // 0 after the receive timeout (a stop is noticed within it) or a receive error
        const int n = receiveDatagram(socket, datagram, sender);
        if (n <= 0)
            continue;
        try {
            framesRead_ += reader.append(datagram.data(), std::size_t(n), pcm);
            std::size_t used = 0;
            while (pcm.size() - used >= kFrameFloats) {
                const opus_int32 length =
                    opus_encode_float(opus.encoder, pcm.data() + used, kOpusFrame, packet, sizeof packet);
                used += kFrameFloats;
                if (length > 0 && track_)
                    track_->pushOpus(packet, std::size_t(length)); // a refused frame is lost
            }
            pcm.erase(pcm.begin(), pcm.begin() + std::ptrdiff_t(used));
        } catch (const std::exception& e) {
            logQuietly(logger_, Poco::Message::PRIO_ERROR, std::string("monitor RX: accumulate/encode failed: ") + e.what());
            break;
        } catch (...) {
            break;
        }
    }
    logQuietly(logger_, Poco::Message::PRIO_INFORMATION, "monitor RX stopped " + params_.multicastIp);
}

} // namespace tvq
