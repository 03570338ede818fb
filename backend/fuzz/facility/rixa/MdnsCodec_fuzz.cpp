    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
/    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
/    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
m    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
D    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
N    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
S    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
m    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
g    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
c    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
m    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
f    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
m    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
y    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
h    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
w    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
k    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
:    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
y    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
b    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
y    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
m    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
u    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
w    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
l    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
k    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
w    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
h    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
u    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
g    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
p    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);

    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
/    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
/    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
h    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
m    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
g    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
,    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
c    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
v    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
y    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
c    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
'    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
m    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
w    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
h    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
b    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
u    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
,    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
f    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
h    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
b    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
w    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
'    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);

    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
/    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
/    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
b    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
l    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
w    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
h    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
u    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
h    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
m    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
.    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);

    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
#    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
c    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
l    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
u    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
"    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
f    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
c    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
l    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
y    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
/    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
x    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
/    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
M    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
C    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
c    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
.    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
h    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
"    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);

    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
#    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
c    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
l    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
u    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
"    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
f    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
c    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
l    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
y    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
/    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
x    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
/    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
R    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
x    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
C    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
x    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
.    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
h    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
"    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);

    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);

    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
#    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
c    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
l    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
u    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
<    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
c    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
f    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
>    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);

    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
#    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
c    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
l    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
u    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
<    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
c    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
>    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);

    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
#    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
c    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
l    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
u    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
<    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
c    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
l    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
b    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
>    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);

    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
#    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
c    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
l    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
u    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
<    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
v    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
c    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
>    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);

    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);

    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
m    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
p    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
c    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
{    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);

    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);

    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
c    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
A    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
l    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
l    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
(    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
c    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
x    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
:    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
:    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
M    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
R    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
c    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
&    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
,    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
v    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
*    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
)    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
{    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);

    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
c    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
h    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
m    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
[    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
x    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
:    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
:    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
k    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
M    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
N    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
m    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
B    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
u    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
f    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
f    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
]    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
;    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);

    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
:    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
:    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
z    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
_    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
p    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
=    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
.    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
m    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
O    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
f    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
f    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
;    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);

    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
f    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
(    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
x    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
:    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
:    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
m    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
R    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
N    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
m    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
(    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
.    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
m    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
g    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
,    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
.    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
m    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
g    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
L    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
g    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
h    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
,    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
p    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
,    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
m    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
,    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
z    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
f    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
m    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
)    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
>    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
z    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
f    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
m    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
)    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
:    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
:    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
b    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
(    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
)    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
;    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);

    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
f    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
(    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
p    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
>    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
.    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
m    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
g    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
L    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
g    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
h    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
)    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
:    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
:    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
b    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
(    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
)    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
;    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);

    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
c    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
h    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
g    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
[    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
x    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
:    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
:    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
k    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
M    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
N    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
m    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
B    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
u    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
f    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
f    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
]    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
;    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);

    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
x    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
:    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
:    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
m    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
R    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
A    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
(    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
.    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
m    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
g    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
,    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
.    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
m    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
g    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
L    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
g    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
h    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
,    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
.    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
O    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
f    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
f    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
,    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
.    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
L    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
g    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
h    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
)    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
;    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);

    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
f    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
(    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
x    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
:    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
:    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
m    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
R    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
P    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
(    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
.    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
m    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
g    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
,    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
.    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
m    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
g    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
L    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
g    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
h    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
,    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
.    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
O    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
f    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
f    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
,    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
.    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
L    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
g    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
h    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
,    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
g    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
,    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
z    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
f    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
g    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
)    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
>    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);

    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
z    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
f    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
g    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
)    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);

    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
:    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
:    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
b    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
(    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
)    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
;    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);

    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
c    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
x    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
:    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
:    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
M    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
S    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
v    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
v    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
=    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
x    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
:    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
:    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
m    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
R    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
S    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
v    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
(    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
.    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
m    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
g    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
,    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
.    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
m    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
g    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
L    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
g    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
h    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
,    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
.    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
O    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
f    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
f    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
,    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
.    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
L    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
g    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
h    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
,    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
g    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
,    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);

    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
z    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
f    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
g    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
)    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
;    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);

    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
f    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
(    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
v    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
.    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
g    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
L    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
g    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
h    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
>    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
z    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
f    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
g    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
)    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
:    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
:    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
b    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
(    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
)    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
;    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);

    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
x    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
:    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
:    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
M    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
T    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
x    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
E    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
y    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
[    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
x    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
:    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
:    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
k    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
M    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
M    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
x    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
T    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
x    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
E    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
]    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
;    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);

    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
c    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
:    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
:    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
z    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
_    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
=    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);

    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
x    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
:    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
:    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
m    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
R    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
T    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
x    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
(    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
.    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
m    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
g    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
,    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
.    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
m    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
g    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
L    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
g    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
h    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
,    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
.    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
O    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
f    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
f    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
,    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
.    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
L    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
g    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
h    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
,    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
,    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
x    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
:    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
:    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
k    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
M    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
M    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
x    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
T    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
x    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
E    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
)    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
;    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);

    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
f    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
(    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
:    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
:    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
z    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
_    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
=    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
0    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
;    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
<    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
;    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
+    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
+    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
)    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
{    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);

    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
c    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
u    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
*    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
=    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
p    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
_    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
c    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
<    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
c    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
c    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
h    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
*    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
>    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
(    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
.    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
m    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
g    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
+    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
.    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
m    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
g    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
L    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
g    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
h    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
)    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
;    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);

    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
f    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
(    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
[    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
]    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
.    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
k    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
y    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
+    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
[    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
]    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
.    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
k    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
y    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
L    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
g    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
h    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
>    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
)    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
:    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
:    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
b    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
(    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
)    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
;    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);

    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
f    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
(    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
[    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
]    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
.    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
v    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
l    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
u    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
&    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
&    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
[    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
]    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
.    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
v    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
l    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
u    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
+    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
[    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
]    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
.    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
v    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
l    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
u    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
L    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
g    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
h    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
>    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
)    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
:    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
:    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
b    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
(    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
)    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
;    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);

    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
}    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);

    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
u    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
0    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
;    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);

    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
}    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);

    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);

    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
}    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
/    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
/    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
m    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
p    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
c    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);

    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);

    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
x    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
"    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
C    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
"    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
L    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
L    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
V    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
M    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
F    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
u    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
z    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
z    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
T    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
O    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
I    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
p    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
u    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
(    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
c    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
u    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
8    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
_    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
*    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
,    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
z    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
_    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
z    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
)    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
{    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);

    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
/    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
/    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
A    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
c    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
p    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
y    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
f    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
x    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
c    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
l    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
y    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
`    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
z    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
`    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
b    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
y    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
,    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
h    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
h    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
z    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
y    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
b    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
y    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
h    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
m    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
g    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
.    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);

    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
c    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
:    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
:    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
v    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
c    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
<    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
u    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
8    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
_    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
>    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
m    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
g    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
(    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
,    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
+    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
z    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
)    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
;    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);

    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
x    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
:    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
:    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
m    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
P    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
M    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
g    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
(    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
m    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
g    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
.    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
(    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
)    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
,    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
m    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
g    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
.    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
z    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
(    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
)    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
,    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
c    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
A    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
l    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
l    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
,    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
u    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
l    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
l    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
p    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
,    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
0    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
)    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
;    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);

    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
c    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
x    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
_    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
c    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
x    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
*    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
c    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
x    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
=    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
[    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
]    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
{    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);

    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
x    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
_    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
c    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
x    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
*    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
c    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
=    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
u    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
l    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
l    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
p    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
;    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);

    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
x    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
_    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
c    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
x    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
_    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
c    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
(    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
&    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
c    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
)    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
;    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);

    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
x    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
_    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
b    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
w    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
_    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
_    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
y    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
p    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
(    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
c    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
,    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
"    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
_    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
v    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
_    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
.    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
_    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
u    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
b    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
.    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
_    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
p    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
.    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
_    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
c    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
p    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
.    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
l    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
c    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
l    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
.    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
"    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
)    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
;    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);

    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
u    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
c    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
;    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);

    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
}    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
(    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
)    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
;    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);

    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
x    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
:    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
:    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
c    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
o    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
v    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
y    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
I    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
g    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
(    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
*    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
c    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
x    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
,    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
m    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
g    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
.    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
d    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
(    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
)    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
,    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
m    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
a    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
g    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
.    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
s    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
i    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
z    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
(    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
)    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
)    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
;    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);

    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
e    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
t    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
u    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
r    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
n    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
     // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
0    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
;    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);

    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
}    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);

    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
