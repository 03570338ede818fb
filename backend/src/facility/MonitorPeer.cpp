#define GST_USE_UNSTABLE_API
#include "facility/MonitorPeer.h"

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>
#include <nice/agent.h>

#include <atomic>
#include <mutex>
#include <stdexcept>

namespace tvq {

struct MonitorPeer::Signals {
    MonitorPeer::Hooks hooks;
    // Held while a hook runs, while a call of ours reaches webrtcbin, and while close() marks
    // the peer closed: once the mark is set, no hook runs and nothing reaches webrtcbin any more,
    // on any thread. Recursive: webrtcbin may answer a promise on the calling thread. (GLib's
    // own locking, which also orders the hooks before the stop, is invisible to ThreadSanitizer.)
    std::recursive_mutex mutex;
    std::atomic<bool> closed{false};
    std::atomic<bool> connected{false};
    GstElement* webrtc = nullptr; // not owned; valid while the peer is not closed
};

namespace {

using SignalsPtr = std::shared_ptr<MonitorPeer::Signals>;

// GStreamer holds its own reference to the hooks; it is dropped with the handler. A reference
// made on one thread is read on another with GLib's own queues in between, which
// ThreadSanitizer cannot see: this lock orders them for it.
std::mutex boxes;

gpointer holdSignals(const SignalsPtr& signals)
{
    std::lock_guard<std::mutex> lock(boxes);
    return new SignalsPtr(signals);
}

void releaseSignals(gpointer data, GClosure*)
{
    std::lock_guard<std::mutex> lock(boxes);
    delete static_cast<SignalsPtr*>(data);
}

void releaseSignalsNotify(gpointer data)
{
    std::lock_guard<std::mutex> lock(boxes);
    delete static_cast<SignalsPtr*>(data);
}

SignalsPtr sharedSignalsOf(gpointer data)
{
    std::lock_guard<std::mutex> lock(boxes);
    return *static_cast<SignalsPtr*>(data);
}

// Valid while GStreamer holds `data`, which it does for the whole call of a handler.
MonitorPeer::Signals& signalsOf(gpointer data)
{
    return *sharedSignalsOf(data);
}

void onOfferCreated(GstPromise* promise, gpointer data)
{
    auto& s = signalsOf(data);
    GstWebRTCSessionDescription* offer = nullptr;
    if (gst_promise_wait(promise) == GST_PROMISE_RESULT_REPLIED) {
        const GstStructure* reply = gst_promise_get_reply(promise);
        if (reply)
            gst_structure_get(reply, "offer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &offer, nullptr);
    }
    if (!offer)
        return;
    gchar* text = gst_sdp_message_as_text(offer->sdp);
    const std::string sdp = text ? text : "";
    g_free(text);
    {
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        if (!s.closed) {
            // The browser gets the offer before any candidate: the candidates are gathered
            // only once the local description is set.
            if (s.hooks.offer)
                s.hooks.offer(sdp);
            g_signal_emit_by_name(s.webrtc, "set-local-description", offer, nullptr);
        }
    }
    gst_webrtc_session_description_free(offer);
}

void onNegotiationNeeded(GstElement* webrtc, gpointer data)
{
    if (signalsOf(data).closed)
        return;
    GstPromise* promise = gst_promise_new_with_change_func(onOfferCreated, holdSignals(sharedSignalsOf(data)),
                                                           releaseSignalsNotify);
    g_signal_emit_by_name(webrtc, "create-offer", nullptr, promise);
    // webrtcbin holds the promise while it works on it, and drops a task it never ran without
    // answering: a reference released only on an answer would keep the hooks forever.
    gst_promise_unref(promise);
}

void onIceCandidate(GstElement*, guint mline, gchar* candidate, gpointer data)
{
    auto& s = signalsOf(data);
    if (!candidate || mline != 0)
        return;
    std::string text = candidate;
    if (text.rfind("a=", 0) == 0)
        text.erase(0, 2);
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (!s.closed && s.hooks.candidate)
        s.hooks.candidate(text, MonitorPeer::kMid);
}

void onConnectionState(GObject* webrtc, GParamSpec*, gpointer data)
{
    auto& s = signalsOf(data);
    GstWebRTCPeerConnectionState state = GST_WEBRTC_PEER_CONNECTION_STATE_NEW;
    g_object_get(webrtc, "connection-state", &state, nullptr);
    s.connected = state == GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED;
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (!s.closed && s.hooks.state)
        s.hooks.state(int(state));
}

void onAnswerSet(GstPromise* promise, gpointer data)
{
    auto& s = signalsOf(data);
    std::string problem;
    const GstPromiseResult result = gst_promise_wait(promise);
    if (result == GST_PROMISE_RESULT_REPLIED) {
        const GstStructure* reply = gst_promise_get_reply(promise);
        GError* error = nullptr;
        if (reply && gst_structure_has_field(reply, "error")) {
            gst_structure_get(reply, "error", G_TYPE_ERROR, &error, nullptr);
            problem = error && error->message ? error->message : "answer refused";
            g_clear_error(&error);
        }
    }
    if (problem.empty())
        return;
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (!s.closed && s.hooks.answerFailed)
        s.hooks.answerFailed(problem);
}

// The ICE sink sends each packet as it comes: the stamps only carry the stream's own timing
// into the RTP timestamps, and waiting for them on our clock would only add delay.
void onElementAdded(GstBin*, GstBin*, GstElement* element, gpointer)
{
    GstElementFactory* factory = gst_element_get_factory(element);
    if (factory && g_strcmp0(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)), "nicesink") == 0)
        g_object_set(element, "sync", FALSE, "async", FALSE, nullptr);
}

GstElement* makeElement(const char* factory, const char* name)
{
    GstElement* element = gst_element_factory_make(factory, name);
    if (!element)
        throw std::runtime_error(std::string("GStreamer element missing: ") + factory);
    return element;
}

// The CNAME of the offer's SSRC line is the RTP session's own.
void setCname(GstElement* webrtc, const char* cname)
{
    GstIterator* children = gst_bin_iterate_elements(GST_BIN(webrtc));
    GValue item = G_VALUE_INIT;
    bool found = false;
    while (!found && gst_iterator_next(children, &item) == GST_ITERATOR_OK) {
        auto* element = GST_ELEMENT(g_value_get_object(&item));
        GstElementFactory* factory = gst_element_get_factory(element);
        if (factory && g_strcmp0(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)), "rtpbin") == 0) {
            GstStructure* sdes =
                gst_structure_new("application/x-rtp-source-sdes", "cname", G_TYPE_STRING, cname, nullptr);
            g_object_set(element, "sdes", sdes, nullptr);
            gst_structure_free(sdes);
            found = true;
        }
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(children);
    if (!found)
        throw std::runtime_error("no RTP session in webrtcbin");
}

void addLocalAddress(GstElement* webrtc, const std::string& address)
{
    GObject* ice = nullptr;
    g_object_get(webrtc, "ice-agent", &ice, nullptr);
    if (!ice)
        throw std::runtime_error("no ICE agent");
    NiceAgent* agent = nullptr;
    g_object_get(ice, "agent", &agent, nullptr);
    g_object_unref(ice);
    if (!agent)
        throw std::runtime_error("no ICE agent");
    NiceAddress nice;
    nice_address_init(&nice);
    const bool ok = nice_address_set_from_string(&nice, address.c_str()) && nice_agent_add_local_address(agent, &nice);
    g_object_unref(agent);
    if (!ok)
        throw std::runtime_error("bad ICE address: " + address);
}

} // namespace

std::string stunServerUrl(const std::string& text)
{
    if (text.empty() || text.rfind("stun://", 0) == 0)
        return text;
    if (text.rfind("stun:", 0) == 0)
        return "stun://" + text.substr(5);
    return "stun://" + text;
}

void MonitorPeer::initLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        gst_init(nullptr, nullptr);
        if (!g_getenv("GST_DEBUG"))
            gst_debug_set_default_threshold(GST_LEVEL_WARNING);
    });
}

MonitorPeer::MonitorPeer(const Settings& settings, Hooks hooks) : signals_(std::make_shared<Signals>())
{
    initLibrary();
    signals_->hooks = std::move(hooks);
    pipeline_ = gst_pipeline_new(nullptr);
    if (!pipeline_)
        throw std::runtime_error("no pipeline");
    gst_object_ref_sink(pipeline_);
    g_signal_connect(pipeline_, "deep-element-added", G_CALLBACK(onElementAdded), nullptr);
    try {
        source_ = makeElement("appsrc", nullptr);
        GstElement* pay = makeElement("rtpopuspay", nullptr);
        webrtc_ = makeElement("webrtcbin", nullptr);
        gst_bin_add_many(GST_BIN(pipeline_), source_, pay, webrtc_, nullptr);
        gst_object_ref(source_);
        gst_object_ref(webrtc_);
        signals_->webrtc = webrtc_;

        GstCaps* opus = gst_caps_from_string("audio/x-opus,channels=2,rate=48000,channel-mapping-family=0");
        g_object_set(source_, "caps", opus, "format", GST_FORMAT_TIME, "is-live", TRUE, "do-timestamp", FALSE,
                     "block", FALSE, "max-buffers", guint64(5), "leaky-type", 2 /* downstream: drop oldest */,
                     nullptr);
        gst_caps_unref(opus);
        g_object_set(pay, "pt", guint(kPayloadType), "ssrc", guint(settings.ssrc), nullptr);
        g_object_set(webrtc_, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, nullptr);
        const std::string stun = stunServerUrl(settings.stun);
        if (!stun.empty())
            g_object_set(webrtc_, "stun-server", stun.c_str(), nullptr);
        if (!settings.localAddress.empty())
            addLocalAddress(webrtc_, settings.localAddress);
        if (!gst_element_link(source_, pay))
            throw std::runtime_error("cannot link the Opus source");

        GstPad* sink = gst_element_request_pad_simple(webrtc_, "sink_%u");
        GstPad* paySrc = gst_element_get_static_pad(pay, "src");
        const bool linked = sink && paySrc && gst_pad_link(paySrc, sink) == GST_PAD_LINK_OK;
        GstWebRTCRTPTransceiver* transceiver = nullptr;
        if (linked)
            g_object_get(sink, "transceiver", &transceiver, nullptr);
        if (paySrc)
            gst_object_unref(paySrc);
        if (sink)
            gst_object_unref(sink);
        if (!linked || !transceiver)
            throw std::runtime_error("cannot link the audio track");
        GstCaps* preferences = gst_caps_new_simple(
            "application/x-rtp", "media", G_TYPE_STRING, "audio", "encoding-name", G_TYPE_STRING, "OPUS", "payload",
            G_TYPE_INT, kPayloadType, "clock-rate", G_TYPE_INT, 48000, "encoding-params", G_TYPE_STRING, "2",
            "minptime", G_TYPE_STRING, "10", "maxaveragebitrate", G_TYPE_STRING, "96000", "stereo", G_TYPE_STRING, "1",
            "sprop-stereo", G_TYPE_STRING, "1", "useinbandfec", G_TYPE_STRING, "1", "a-mid", G_TYPE_STRING, kMid,
            "ssrc", G_TYPE_UINT, guint(settings.ssrc), nullptr);
        g_object_set(transceiver, "direction", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDONLY, "codec-preferences",
                     preferences, nullptr);
        gst_caps_unref(preferences);
        gst_object_unref(transceiver);
        setCname(webrtc_, kCname);

        handlers_.push_back(g_signal_connect_data(webrtc_, "on-negotiation-needed", G_CALLBACK(onNegotiationNeeded), holdSignals(signals_),
                              releaseSignals, GConnectFlags(0)));
        handlers_.push_back(g_signal_connect_data(webrtc_, "on-ice-candidate", G_CALLBACK(onIceCandidate), holdSignals(signals_),
                              releaseSignals, GConnectFlags(0)));
        handlers_.push_back(g_signal_connect_data(webrtc_, "notify::connection-state", G_CALLBACK(onConnectionState),
                              holdSignals(signals_), releaseSignals, GConnectFlags(0)));
    } catch (...) {
        close();
        throw;
    }
}

MonitorPeer::~MonitorPeer()
{
    close();
}

void MonitorPeer::start()
{
    if (!pipeline_ || gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        throw std::runtime_error("pipeline does not start");
}

void MonitorPeer::setRemoteAnswer(const std::string& sdp)
{
    std::lock_guard<std::recursive_mutex> lock(signals_->mutex);
    if (signals_->closed || !webrtc_)
        return;
    GstSDPMessage* message = nullptr;
    gst_sdp_message_new(&message);
    if (gst_sdp_message_parse_buffer(reinterpret_cast<const guint8*>(sdp.data()), guint(sdp.size()), message) !=
        GST_SDP_OK) {
        gst_sdp_message_free(message);
        throw std::runtime_error("unreadable SDP answer");
    }
    GstWebRTCSessionDescription* answer = gst_webrtc_session_description_new(GST_WEBRTC_SDP_TYPE_ANSWER, message);
    GstPromise* promise = gst_promise_new_with_change_func(onAnswerSet, holdSignals(signals_), releaseSignalsNotify);
    g_signal_emit_by_name(webrtc_, "set-remote-description", answer, promise);
    gst_promise_unref(promise); // as for the offer: webrtcbin holds its own while it needs it
    gst_webrtc_session_description_free(answer);
}

void MonitorPeer::addRemoteCandidate(const std::string& candidate, const std::string& mid)
{
    if (candidate.empty() || (!mid.empty() && mid != kMid))
        return; // the offer has one m-line only
    const std::string line = candidate.rfind("a=", 0) == 0 ? candidate.substr(2) : candidate;
    std::lock_guard<std::recursive_mutex> lock(signals_->mutex);
    if (signals_->closed || !webrtc_)
        return;
    g_signal_emit_by_name(webrtc_, "add-ice-candidate", guint(0), line.c_str());
}

bool MonitorPeer::pushOpus(const uint8_t* data, std::size_t length)
{
    if (!source_ || signals_->closed)
        return false;
    // Frames are stamped 20 ms apart, so the RTP timestamps advance by exactly 960 however
    // the stream's datagrams bunch up on the way in; after a gap the stamps catch up with the clock.
    constexpr GstClockTime kFrame = 20 * GST_MSECOND;
    constexpr GstClockTime kDrift = 200 * GST_MSECOND;
    const GstClockTime now = gst_element_get_current_running_time(pipeline_);
    if (GST_CLOCK_TIME_IS_VALID(now) &&
        (!GST_CLOCK_TIME_IS_VALID(nextPts_) || (now > nextPts_ ? now - nextPts_ : nextPts_ - now) > kDrift))
        nextPts_ = now;
    else if (!GST_CLOCK_TIME_IS_VALID(nextPts_))
        nextPts_ = 0;
    const GstClockTime pts = nextPts_;
    nextPts_ += kFrame;
    // Until the connection is up a frame is lost rather than queued: a queue released all at
    // once on connecting would make the browser buffer that much audio, for good.
    if (!signals_->connected)
        return false;
    GstBuffer* buffer = gst_buffer_new_memdup(data, length);
    GST_BUFFER_PTS(buffer) = pts;
    GST_BUFFER_DURATION(buffer) = kFrame;
    return gst_app_src_push_buffer(GST_APP_SRC(source_), buffer) == GST_FLOW_OK;
}

void MonitorPeer::close()
{
    if (signals_) {
        // Never held while the pipeline stops: a hook waiting for it would hold up the stop.
        std::lock_guard<std::recursive_mutex> lock(signals_->mutex);
        signals_->closed = true;
    }
    if (pipeline_) {
        gst_element_set_state(pipeline_, GST_STATE_NULL);
    }
    if (webrtc_) {
        for (const gulong id : handlers_)
            g_signal_handler_disconnect(webrtc_, id);
        handlers_.clear();
        gst_object_unref(webrtc_);
        webrtc_ = nullptr;
    }
    if (source_) {
        gst_object_unref(source_);
        source_ = nullptr;
    }
    if (pipeline_) {
        gst_object_unref(pipeline_);
        pipeline_ = nullptr;
    }
}

} // namespace tvq
