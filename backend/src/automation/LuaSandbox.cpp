#include "automation/LuaSandbox.h"

#include "automation/LuaArena.h"
#include "automation/ScriptLimitText.h"
#include "automation/ScriptValue.h"
#include "core/GlobalVars.h"

#include <lua.hpp>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <random>
#include <string_view>
#include <unordered_map>
#include <vector>

// Lua raises errors with longjmp. The C functions below therefore never keep a C++ object
// with a destructor alive across a Lua call that may raise: they convert arguments with
// Lua first, hand plain pointers to C++ in a closed block, and push results through a
// protected call.

namespace tvq {

namespace {

const char* const kSelfKey = "tvq.sandbox.self";
// Instructions between two looks at the clock.
constexpr int kHookCount = 1000;
// Registry keys (by address) of the lazy variables: the metatable of the globals table
// while variables are still read on demand, and the set of names whose global is settled
// (read, assigned, or set by the host) and must never be looked up again.
char kLazyKey = 0;
char kDoneKey = 0;
// A pooled state's fixed region: the built state takes a few tens of KiB, the rest is for
// what short runs allocate; longer runs continue on the heap.
constexpr std::size_t kSlotRegionBytes = 256 * 1024;
// Pooled states at most; sandboxes beyond that (many runs at once) build a state of their own.
constexpr std::size_t kMaxSlots = 32;

} // namespace

struct LuaSandbox::Guard {
    LuaArena* arena = nullptr; // the memory of a pooled state
    Limits limits;
    std::size_t used = 0;
    bool refused = false; // the allocator said no at least once

    bool armed = false;
    bool expired = false;
    std::chrono::steady_clock::time_point deadline;
    lua_State* main = nullptr;
    lua_State* thread = nullptr;
};

namespace {

using Guard = LuaSandbox::Guard;

Guard* guardOf(lua_State* L) {
    void* ud = nullptr;
    lua_getallocf(L, &ud);
    return static_cast<Guard*>(ud);
}

// Counts every byte the state holds and refuses growth past the limit. Shrinking and
// freeing never fail, as Lua requires.
void* boundedAlloc(void* ud, void* ptr, size_t osize, size_t nsize) {
    auto* guard = static_cast<Guard*>(ud);
    const std::size_t old = ptr ? osize : 0;
    if (nsize == 0) {
        std::free(ptr);
        guard->used -= old;
        return nullptr;
    }
    if (nsize > old && guard->used - old + nsize > guard->limits.memoryBytes) {
        guard->refused = true;
        return nullptr;
    }
    void* block = std::realloc(ptr, nsize);
    if (!block) return nullptr;
    guard->used = guard->used - old + nsize;
    return block;
}

// The bounded allocator of a pooled state: the same account, the memory from its arena.
void* arenaAlloc(void* ud, void* ptr, size_t osize, size_t nsize) {
    auto* guard = static_cast<Guard*>(ud);
    const std::size_t old = ptr ? osize : 0;
    if (nsize == 0) {
        guard->arena->release(ptr, osize);
        guard->used -= old;
        return nullptr;
    }
    if (nsize > old && guard->used - old + nsize > guard->limits.memoryBytes) {
        guard->refused = true;
        return nullptr;
    }
    void* block = guard->arena->resize(ptr, old, nsize);
    if (!block) return nullptr;
    guard->used = guard->used - old + nsize;
    return block;
}

int panicHandler(lua_State* L) {
    const char* msg = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "error object is not a string";
    std::fprintf(stderr, "PANIC: unprotected error in call to Lua API (%s)\n", msg);
    return 0;
}

// Once the deadline has passed the hook fires on every instruction: it yields the run's
// coroutine where it can (pcall cannot catch a yield) and raises an error where a C
// function stands in between, until the run is back at a point where it can yield.
void limitHook(lua_State* L, lua_Debug*) {
    Guard* guard = guardOf(L);
    if (!guard->expired) {
        if (!guard->armed || std::chrono::steady_clock::now() <= guard->deadline) return;
        guard->expired = true;
        if (guard->thread) lua_sethook(guard->thread, limitHook, LUA_MASKCOUNT, 1);
        lua_sethook(guard->main, limitHook, LUA_MASKCOUNT, 1);
    }
    if (lua_isyieldable(L)) {
        lua_yield(L, 0);
        return;
    }
    lua_pushliteral(L, "script time limit exceeded");
    lua_error(L);
}

// Text of a number the way Lua prints it, without touching the state.
std::string numberText(lua_State* L, int index) {
    char buf[64];
    if (lua_isinteger(L, index)) {
        std::snprintf(buf, sizeof buf, LUA_INTEGER_FMT, static_cast<LUAI_UACINT>(lua_tointeger(L, index)));
        return buf;
    }
    std::snprintf(buf, sizeof buf, LUA_NUMBER_FMT, static_cast<LUAI_UACNUMBER>(lua_tonumber(L, index)));
    if (buf[std::strspn(buf, "-0123456789")] == '\0') std::strcat(buf, ".0");
    return buf;
}

// The engine's error value as text: strings (cut as errorText cuts) and numbers, else the
// fallback.
std::string errorValueText(lua_State* L, int index, const char* fallback) {
    if (lua_type(L, index) == LUA_TSTRING) {
        size_t len = 0;
        const char* s = lua_tolstring(L, index, &len);
        return errorText(std::string_view(s, len));
    }
    if (lua_type(L, index) == LUA_TNUMBER) return numberText(L, index);
    return fallback;
}

int pushTextProtected(lua_State* L) {
    const auto* text = static_cast<const std::string*>(lua_touserdata(L, 1));
    lua_pushlstring(L, text->data(), text->size());
    return 1;
}

// Pushes a copy of `text`; on failure (out of memory) the error value is pushed instead.
int pushText(lua_State* L, const std::string& text) {
    lua_pushcfunction(L, pushTextProtected);
    lua_pushlightuserdata(L, const_cast<std::string*>(&text));
    return lua_pcall(L, 1, 1, 0);
}

// Pushes a value typed by the script value rule. Arguments: the text and its ScriptValue.
int pushTypedProtected(lua_State* L) {
    const auto* text = static_cast<const std::string*>(lua_touserdata(L, 1));
    const auto* typed = static_cast<const ScriptValue*>(lua_touserdata(L, 2));
    switch (typed->kind) {
    case ScriptValue::Kind::Boolean: lua_pushboolean(L, typed->boolean ? 1 : 0); break;
    case ScriptValue::Kind::Integer: lua_pushinteger(L, static_cast<lua_Integer>(typed->integer)); break;
    case ScriptValue::Kind::Number: lua_pushnumber(L, static_cast<lua_Number>(typed->number)); break;
    case ScriptValue::Kind::Text: lua_pushlstring(L, text->data(), text->size()); break;
    }
    return 1;
}

// Pushes `text` typed; on failure (out of memory) the error value is pushed instead.
int pushTyped(lua_State* L, const std::string& text) {
    const ScriptValue typed = ScriptValue::typed(text);
    lua_pushcfunction(L, pushTypedProtected);
    lua_pushlightuserdata(L, const_cast<std::string*>(&text));
    lua_pushlightuserdata(L, const_cast<ScriptValue*>(&typed));
    return lua_pcall(L, 2, 1, 0);
}

// True when the value at `index` is the globals table and its variables are still lazy.
bool lazyGlobals(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TTABLE) return false;
    index = lua_absindex(L, index);
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    const bool globals = lua_rawequal(L, index, -1);
    lua_pop(L, 1);
    if (!globals || !lua_getmetatable(L, index)) return false;
    lua_rawgetp(L, LUA_REGISTRYINDEX, &kLazyKey);
    const bool lazy = lua_rawequal(L, -1, -2);
    lua_pop(L, 2);
    return lazy;
}

// Marks the name at `index` as settled when variables are lazy. May raise (memory).
void markDone(lua_State* L, int index) {
    index = lua_absindex(L, index);
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kDoneKey) != LUA_TTABLE) {
        lua_pop(L, 1);
        return;
    }
    lua_pushvalue(L, index);
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

// Runs protected: globals[name] = typed text unless the name is settled. Arguments: the
// name, the text and its ScriptValue.
int settleProtected(lua_State* L) {
    const auto* name = static_cast<const std::string*>(lua_touserdata(L, 1));
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS); // 4
    lua_rawgetp(L, LUA_REGISTRYINDEX, &kDoneKey);         // 5
    lua_pushlstring(L, name->data(), name->size());       // 6
    lua_pushvalue(L, 6);
    if (lua_rawget(L, 5) != LUA_TNIL) return 0;
    lua_pop(L, 1);
    lua_pushcfunction(L, pushTypedProtected);
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 3);
    lua_call(L, 2, 1);
    lua_rawset(L, 4);
    return 0;
}

// Runs protected: the globals table loses its lazy metatable.
int endLazyProtected(lua_State* L) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_pushnil(L);
    lua_setmetatable(L, -2);
    lua_pushnil(L);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kLazyKey);
    lua_pushnil(L);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kDoneKey);
    return 0;
}

int toTextProtected(lua_State* L) {
    luaL_tolstring(L, 1, nullptr);
    return 1;
}

} // namespace

struct LuaSandbox::Binding {
    static ScriptApi* api(lua_State* L) {
        lua_getfield(L, LUA_REGISTRYINDEX, kSelfKey);
        auto* self = static_cast<LuaSandbox*>(lua_touserdata(L, -1));
        lua_pop(L, 1);
        return self ? &self->api_ : nullptr;
    }

    // Every argument in Lua's own text form, joined with single spaces.
    static int log(lua_State* L, ScriptApi::Level level) {
        ScriptApi* api = Binding::api(L);
        if (!api) return 0;
        const int n = lua_gettop(L);
        luaL_Buffer buffer;
        luaL_buffinit(L, &buffer);
        for (int i = 1; i <= n; ++i) {
            if (i > 1) luaL_addchar(&buffer, ' ');
            luaL_tolstring(L, i, nullptr);
            luaL_addvalue(&buffer);
        }
        luaL_pushresult(&buffer);
        size_t len = 0;
        const char* text = lua_tolstring(L, -1, &len);
        try {
            const std::string message(text, len);
            api->capture(level, message);
            api->writeLog("[lua] ", level, message);
        } catch (...) {
        }
        return 0;
    }
    static int logInfo(lua_State* L) { return log(L, ScriptApi::Level::Info); }
    static int logWarn(lua_State* L) { return log(L, ScriptApi::Level::Warn); }
    static int logError(lua_State* L) { return log(L, ScriptApi::Level::Error); }

    template <bool Name>
    static int varsRead(lua_State* L) {
        ScriptApi* api = Binding::api(L);
        if (!api) {
            lua_pushliteral(L, "");
            return 1;
        }
        const lua_Integer index = luaL_checkinteger(L, 1);
        int status = LUA_OK;
        {
            std::string text;
            try {
                text = Name ? api->varName(index) : api->varValue(index);
            } catch (...) {
            }
            status = pushText(L, text);
        }
        if (status != LUA_OK) return lua_error(L);
        return 1;
    }

    static int varsSet(lua_State* L) {
        ScriptApi* api = Binding::api(L);
        if (!api) return 0;
        const lua_Integer index = luaL_checkinteger(L, 1);
        if (index < 0 || index >= static_cast<lua_Integer>(GlobalVars::kSize)) return 0;
        const char* text = "";
        size_t len = 0;
        switch (lua_type(L, 2)) {
        case LUA_TSTRING:
        case LUA_TNUMBER: text = luaL_tolstring(L, 2, &len); break;
        case LUA_TBOOLEAN:
            text = lua_toboolean(L, 2) ? "true" : "false";
            len = std::strlen(text);
            break;
        default: break;
        }
        try {
            api->setVarValue(index, std::string(text, len));
        } catch (...) {
        }
        return 0;
    }

    static int nodeSend(lua_State* L) {
        ScriptApi* api = Binding::api(L);
        if (!api) {
            lua_pushboolean(L, 0);
            return 1;
        }
        size_t idLen = 0, pathLen = 0, valueLen = 0;
        const char* id = luaL_checklstring(L, 1, &idLen);
        const char* path = luaL_checklstring(L, 2, &pathLen);
        const char* value = luaL_optlstring(L, 3, "", &valueLen);
        bool ok = false;
        try {
            ok = api->sendToNode(std::string(id, idLen), std::string(path, pathLen), std::string(value, valueLen));
        } catch (...) {
        }
        lua_pushboolean(L, ok ? 1 : 0);
        return 1;
    }

    // A finalizer runs with hooks off, where no time limit can reach it (also while the
    // state closes), so scripts may not register one.
    static int setMetatable(lua_State* L) {
        if (lua_type(L, 2) == LUA_TTABLE) {
            lua_pushliteral(L, "__gc");
            if (lua_rawget(L, 2) != LUA_TNIL) return luaL_error(L, "__gc metamethods are not available to scripts");
            lua_pop(L, 1);
        }
        lua_pushvalue(L, lua_upvalueindex(1));
        lua_insert(L, 1);
        lua_call(L, lua_gettop(L) - 1, 1);
        return 1;
    }

    static void addFunctions(lua_State* L, const luaL_Reg* fns) {
        lua_newtable(L);
        luaL_setfuncs(L, fns, 0);
    }

    // Runs protected: opens the libraries and builds `tvq`. Argument 1 is the sandbox.
    static int init(lua_State* L) {
        lua_pushvalue(L, 1);
        lua_setfield(L, LUA_REGISTRYINDEX, kSelfKey);

        luaL_requiref(L, LUA_GNAME, luaopen_base, 1);
        luaL_requiref(L, LUA_MATHLIBNAME, luaopen_math, 1);
        luaL_requiref(L, LUA_STRLIBNAME, luaopen_string, 1);
        luaL_requiref(L, LUA_TABLIBNAME, luaopen_table, 1);
        lua_settop(L, 0);

        lua_pushcfunction(L, logInfo);
        lua_setglobal(L, "print");
        for (const char* name : {"dofile", "loadfile", "load", "require"}) {
            lua_pushnil(L);
            lua_setglobal(L, name);
        }
        lua_getglobal(L, "setmetatable");
        lua_pushcclosure(L, setMetatable, 1);
        lua_setglobal(L, "setmetatable");

        static const luaL_Reg vars[] = {
            {"get", varsRead<false>}, {"set", varsSet}, {"name", varsRead<true>}, {nullptr, nullptr}};
        static const luaL_Reg log[] = {
            {"info", logInfo}, {"warn", logWarn}, {"error", logError}, {nullptr, nullptr}};
        static const luaL_Reg node[] = {{"send", nodeSend}, {nullptr, nullptr}};
        lua_newtable(L);
        addFunctions(L, vars);
        lua_setfield(L, -2, "vars");
        addFunctions(L, log);
        lua_setfield(L, -2, "log");
        addFunctions(L, node);
        lua_setfield(L, -2, "node");
        lua_setglobal(L, "tvq");
        return 0;
    }

    // Runs protected: global name (upvalue-free, light userdata args) = typed value. A name
    // set by the host is settled: lazy variables never replace it.
    static int setGlobal(lua_State* L) {
        const auto* name = static_cast<const std::string*>(lua_touserdata(L, 1));
        lua_pushcfunction(L, pushTypedProtected);
        lua_pushvalue(L, 2);
        lua_pushvalue(L, 3);
        lua_call(L, 2, 1);
        lua_pushstring(L, name->c_str());
        markDone(L, -1);
        lua_pop(L, 1);
        lua_setglobal(L, name->c_str());
        return 0;
    }

    // __index of the globals table: the first read of a name not settled yet looks the
    // variable up and keeps the typed value as a plain global. Upvalues: the settled-name
    // table and the sandbox.
    static int indexGlobal(lua_State* L) {
        if (lua_type(L, 2) != LUA_TSTRING) return 0;
        lua_pushvalue(L, 2);
        if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL) return 0;
        lua_pop(L, 1);
        lua_pushvalue(L, 2);
        lua_pushboolean(L, 1);
        lua_rawset(L, lua_upvalueindex(1));
        auto* self = static_cast<LuaSandbox*>(lua_touserdata(L, lua_upvalueindex(2)));
        size_t len = 0;
        const char* name = lua_tolstring(L, 2, &len);
        int status = LUA_OK;
        {
            std::string text;
            bool found = false;
            try {
                found = self->variables_ && self->variables_->find(std::string(name, len), text);
            } catch (...) {
            }
            if (!found) return 0;
            status = pushTyped(L, text);
        }
        // A variable that does not fit in memory reads as nil, as setGlobal leaves it out.
        if (status != LUA_OK) return 0;
        lua_pushvalue(L, 2);
        lua_pushvalue(L, -2);
        lua_rawset(L, 1);
        return 1;
    }

    // __newindex of the globals table: a global the script assigns is settled.
    static int newIndexGlobal(lua_State* L) {
        if (lua_type(L, 2) == LUA_TSTRING) {
            lua_pushvalue(L, 2);
            lua_pushboolean(L, 1);
            lua_rawset(L, lua_upvalueindex(1));
        }
        lua_settop(L, 3);
        lua_rawset(L, 1);
        return 0;
    }

    // Turns every variable into a plain global, as setGlobal would have left them: each
    // name at the place of its first entry with the text of its last; a variable that does
    // not fit in memory is left out, as setGlobal leaves it out.
    static void materialize(lua_State* L, LuaSandbox* self) {
        int status = LUA_OK;
        {
            try {
                std::vector<std::pair<std::string, std::string>> all;
                if (self->variables_) all = self->variables_->all();
                std::unordered_map<std::string_view, std::size_t> last;
                last.reserve(all.size());
                for (std::size_t i = 0; i < all.size(); ++i) last[all[i].first] = i;
                for (const auto& entry : all) {
                    auto it = last.find(entry.first);
                    if (it == last.end()) continue; // a name seen before
                    const std::string& text = all[it->second].second;
                    last.erase(it);
                    const ScriptValue typed = ScriptValue::typed(text);
                    lua_pushcfunction(L, settleProtected);
                    lua_pushlightuserdata(L, const_cast<std::string*>(&entry.first));
                    lua_pushlightuserdata(L, const_cast<std::string*>(&text));
                    lua_pushlightuserdata(L, const_cast<ScriptValue*>(&typed));
                    if (lua_pcall(L, 3, 0, 0) != LUA_OK) lua_pop(L, 1);
                }
            } catch (...) {
            }
            lua_pushcfunction(L, endLazyProtected);
            status = lua_pcall(L, 0, 0, 0);
        }
        if (status != LUA_OK) lua_error(L);
    }

    // Stands in for a function that sees the globals table raw (next, pairs, rawget,
    // rawset, getmetatable, setmetatable): given that table while variables are lazy, it
    // makes them plain globals first. Upvalues: the function itself and the sandbox.
    static int overGlobals(lua_State* L) {
        if (lazyGlobals(L, 1)) materialize(L, static_cast<LuaSandbox*>(lua_touserdata(L, lua_upvalueindex(2))));
        lua_pushvalue(L, lua_upvalueindex(1));
        lua_insert(L, 1);
        lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
        return lua_gettop(L);
    }

    // Runs protected: installs the lazy metatable on the globals table. Argument 1: the
    // sandbox.
    static int attach(lua_State* L) {
        lua_newtable(L); // 2: settled names
        lua_pushvalue(L, 2);
        lua_rawsetp(L, LUA_REGISTRYINDEX, &kDoneKey);
        for (const char* name : {"next", "pairs", "rawget", "rawset", "getmetatable", "setmetatable"}) {
            lua_getglobal(L, name);
            if (lua_isnil(L, -1)) {
                lua_pop(L, 1);
                continue;
            }
            lua_pushvalue(L, 1);
            lua_pushcclosure(L, overGlobals, 2);
            lua_setglobal(L, name);
        }
        lua_createtable(L, 0, 2); // 3: the metatable
        lua_pushvalue(L, 2);
        lua_pushvalue(L, 1);
        lua_pushcclosure(L, indexGlobal, 2);
        lua_setfield(L, 3, "__index");
        lua_pushvalue(L, 2);
        lua_pushcclosure(L, newIndexGlobal, 1);
        lua_setfield(L, 3, "__newindex");
        lua_pushvalue(L, 3);
        lua_rawsetp(L, LUA_REGISTRYINDEX, &kLazyKey);
        lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
        lua_pushvalue(L, 3);
        lua_setmetatable(L, -2);
        return 0;
    }

    // Runs protected: moves the loaded chunk into a new coroutine and returns it.
    static int startThread(lua_State* L) {
        lua_State* co = lua_newthread(L);
        lua_pushvalue(L, 1);
        lua_xmove(L, co, 1);
        return 1;
    }
};

namespace {

// The names of the globals there are now.
std::vector<std::string> globalNames(lua_State* L) {
    std::vector<std::string> names;
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_pushnil(L);
    while (lua_next(L, -2)) {
        if (lua_type(L, -2) == LUA_TSTRING) {
            size_t len = 0;
            const char* name = lua_tolstring(L, -2, &len);
            names.emplace_back(name, len);
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return names;
}

} // namespace

// A built state kept as an image, and its memory. The guard lives here, at a fixed address,
// because the state's allocator refers to it.
struct LuaSandbox::Slot {
    LuaArena arena{kSlotRegionBytes};
    Guard guard;
    lua_State* state = nullptr; // set once the image is kept
    std::size_t imageUsed = 0;  // the account of the built state
    std::vector<std::string> globalNames; // of the built state
};

namespace {

struct SlotPool {
    std::mutex mutex;
    std::vector<std::unique_ptr<LuaSandbox::Slot>> all;
    std::vector<LuaSandbox::Slot*> idle;
};

// Never destroyed: a sandbox may still end during the process's exit.
SlotPool& slotPool() {
    static auto* pool = new SlotPool;
    return *pool;
}

LuaSandbox::Slot* acquireSlot() {
    SlotPool& pool = slotPool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    if (!pool.idle.empty()) {
        LuaSandbox::Slot* slot = pool.idle.back();
        pool.idle.pop_back();
        return slot;
    }
    if (pool.all.size() >= kMaxSlots) return nullptr;
    try {
        pool.all.push_back(std::make_unique<LuaSandbox::Slot>());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return pool.all.back().get();
}

void releaseSlot(LuaSandbox::Slot* slot) {
    // What the run allocated beyond the region goes back now, not at the slot's next use.
    slot->arena.dropOverflow();
    SlotPool& pool = slotPool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    pool.idle.push_back(slot);
}

} // namespace

// Runs protected: the registry's pointer to the sandbox, and a new seed for math.random (the
// image holds the generator as it was when the state was built; without this every run
// would draw the same sequence). Arguments: the sandbox and two seed words.
static int enterRestored(lua_State* L) {
    lua_settop(L, 3);
    lua_pushvalue(L, 1);
    lua_setfield(L, LUA_REGISTRYINDEX, kSelfKey);
    if (lua_getglobal(L, LUA_MATHLIBNAME) == LUA_TTABLE && lua_getfield(L, -1, "randomseed") == LUA_TFUNCTION) {
        lua_pushvalue(L, 2);
        lua_pushvalue(L, 3);
        lua_call(L, 2, 0);
    }
    return 0;
}

namespace {

// Seed words that differ for every run: a counter through splitmix64 from a start drawn
// from the system once.
std::pair<lua_Integer, lua_Integer> freshSeed() {
    static const std::uint64_t start = [] {
        std::random_device device;
        return (static_cast<std::uint64_t>(device()) << 32) ^ device();
    }();
    static std::atomic<std::uint64_t> counter{0};
    const auto mix = [](std::uint64_t z) {
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    };
    const std::uint64_t n = start + counter.fetch_add(2, std::memory_order_relaxed) * 0x9e3779b97f4a7c15ULL;
    return {static_cast<lua_Integer>(mix(n)), static_cast<lua_Integer>(mix(n + 0x9e3779b97f4a7c15ULL))};
}

} // namespace

lua_State* LuaSandbox::build(Guard& guard, bool pooled) {
    lua_State* L = lua_newstate(pooled ? arenaAlloc : boundedAlloc, &guard);
    if (!L) return nullptr;
    lua_atpanic(L, panicHandler);
    lua_pushcfunction(L, Binding::init);
    lua_pushlightuserdata(L, this);
    if (lua_pcall(L, 1, 0, 0) != LUA_OK) {
        lua_close(L);
        return nullptr;
    }
    guard.main = L;
    lua_sethook(L, limitHook, LUA_MASKCOUNT, kHookCount);
    return L;
}

// A pooled state for this sandbox: the slot's image restored, or built and kept the first
// time. False when the pool has no slot or its state does not fit in the limits.
bool LuaSandbox::takeSlot(const Limits& limits) {
    Slot* slot = acquireSlot();
    if (!slot) return false;
    Guard& guard = slot->guard;
    if (!slot->state) {
        guard = Guard();
        guard.arena = &slot->arena;
        guard.limits.memoryBytes = std::numeric_limits<std::size_t>::max();
        lua_State* L = build(guard, true);
        if (!L || !slot->arena.keepImage()) {
            if (L) lua_close(L);
            slot->arena.restoreImage(); // nothing kept: the region starts empty again
            releaseSlot(slot);
            return false;
        }
        try {
            slot->globalNames = globalNames(L);
        } catch (const std::bad_alloc&) {
            lua_close(L);
            slot->arena.restoreImage();
            releaseSlot(slot);
            return false;
        }
        slot->state = L;
        slot->imageUsed = guard.used;
    } else {
        slot->arena.restoreImage();
        guard.used = slot->imageUsed;
    }
    const auto seed = freshSeed();
    lua_pushcfunction(slot->state, enterRestored);
    lua_pushlightuserdata(slot->state, this);
    lua_pushinteger(slot->state, seed.first);
    lua_pushinteger(slot->state, seed.second);
    if (lua_pcall(slot->state, 3, 0, 0) != LUA_OK) {
        lua_settop(slot->state, 0);
        releaseSlot(slot);
        return false;
    }
    if (slot->imageUsed > limits.memoryBytes) {
        releaseSlot(slot);
        return false;
    }
    guard.limits = limits;
    guard.refused = false;
    guard.armed = false;
    guard.expired = false;
    guard.main = slot->state;
    guard.thread = nullptr;
    slot_ = slot;
    guard_ = &guard;
    state_ = slot->state;
    return true;
}

LuaSandbox::LuaSandbox(GlobalVars& globals, NodeManager& nodes, Poco::Logger& logger, Limits limits)
    : api_(globals, nodes, logger) {
    if (takeSlot(limits)) return;
    ownGuard_ = std::make_unique<Guard>();
    guard_ = ownGuard_.get();
    guard_->limits = limits;
    state_ = build(*guard_, false);
}

LuaSandbox::~LuaSandbox() {
    // A pooled state is not closed: its memory is discarded whole when the slot is next used
    // (scripts cannot register finalizers, so closing would run no code of theirs).
    if (slot_)
        releaseSlot(slot_);
    else if (state_)
        lua_close(state_);
}

void LuaSandbox::setGlobal(const std::string& name, const std::string& value) {
    if (!state_ || name.empty()) return;
    if (slot_) hostGlobals_.push_back(name);
    const ScriptValue typed = ScriptValue::typed(value);
    lua_State* L = state_;
    lua_pushcfunction(L, Binding::setGlobal);
    lua_pushlightuserdata(L, const_cast<std::string*>(&name));
    lua_pushlightuserdata(L, const_cast<std::string*>(&value));
    lua_pushlightuserdata(L, const_cast<ScriptValue*>(&typed));
    if (lua_pcall(L, 3, 0, 0) != LUA_OK) lua_pop(L, 1);
}

void LuaSandbox::setVariables(const ScriptVariables& variables) {
    if (!state_) return;
    lua_State* L = state_;
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kLazyKey) != LUA_TNIL) {
        lua_pop(L, 1);
        return; // once per sandbox
    }
    lua_pop(L, 1);
    // The globals there are now: a variable of the same name replaces them at once.
    std::vector<std::string> present;
    if (slot_) {
        // A restored state holds the image's globals and those the host set since.
        present.reserve(slot_->globalNames.size() + hostGlobals_.size());
        present = slot_->globalNames;
        present.insert(present.end(), hostGlobals_.begin(), hostGlobals_.end());
    } else {
        present = globalNames(L);
    }

    variables_ = &variables;
    lua_pushcfunction(L, Binding::attach);
    lua_pushlightuserdata(L, this);
    if (lua_pcall(L, 1, 0, 0) != LUA_OK) {
        lua_pop(L, 1);
        variables_ = nullptr;
        return;
    }
    std::string text;
    for (const auto& name : present)
        if (variables.find(name, text)) setGlobal(name, text);
}

Poco::JSON::Object::Ptr LuaSandbox::logs() const {
    return state_ ? api_.logs() : Poco::JSON::Object::Ptr();
}

bool LuaSandbox::compile(const std::string& code, std::string& error) {
    if (!state_) {
        error = "lua_State alloc failed";
        return false;
    }
    lua_State* L = state_;
    const int base = lua_gettop(L);
    guard_->refused = false;
    // Read as run() reads it: text only, every byte of it.
    const int loaded = luaL_loadbufferx(L, code.data(), code.size(), "=rule", "t");
    if (loaded != LUA_OK) {
        error = errorValueText(L, -1, "lua compile error");
        if (loaded == LUA_ERRMEM && guard_->refused) error += " (" + memoryLimitText(guard_->limits.memoryBytes) + ")";
    }
    lua_settop(L, base); // the compiled chunk is dropped uncalled
    return loaded == LUA_OK;
}

bool LuaSandbox::run(const std::string& code, std::string& error, std::string* result) {
    if (!state_) {
        error = "lua_State alloc failed";
        return false;
    }
    lua_State* L = state_;
    const int base = lua_gettop(L);
    Guard& guard = *guard_;
    guard.refused = false;
    guard.expired = false;
    guard.deadline = std::chrono::steady_clock::now() + guard.limits.time;
    guard.armed = true;
    struct Disarm {
        Guard& g;
        ~Disarm() { g.armed = false; }
    } disarm{guard};

    const auto failWith = [&](std::string text) {
        if (guard.expired) text = timeLimitText(guard.limits.time);
        error = std::move(text);
        lua_settop(L, base);
        return false;
    };

    // Text chunks only: a binary chunk is refused by the loader. The chunk is named by its
    // code and holds every byte of it: a zero byte is read as the compiler reads any other
    // (inside a string it is a character, elsewhere an error), so what was checked, stored and
    // run is the same code.
    const int loaded = luaL_loadbufferx(L, code.data(), code.size(), code.c_str(), "t");
    if (loaded != LUA_OK) {
        std::string text = errorValueText(L, -1, "lua compile error");
        if (loaded == LUA_ERRMEM && guard.refused) text += " (" + memoryLimitText(guard.limits.memoryBytes) + ")";
        return failWith(std::move(text));
    }

    // The script runs in a coroutine so that the time limit can yield through pcall.
    lua_pushcfunction(L, Binding::startThread);
    lua_insert(L, -2);
    if (lua_pcall(L, 1, 1, 0) != LUA_OK) return failWith(errorValueText(L, -1, "lua runtime error"));
    lua_State* co = lua_tothread(L, -1);
    guard.thread = co;
    struct Forget {
        Guard& g;
        ~Forget() { g.thread = nullptr; }
    } forget{guard};

    int nresults = 0;
    const int status = lua_resume(co, L, 0, &nresults);
    if (status == LUA_YIELD) return failWith("lua runtime error");
    if (status != LUA_OK) {
        std::string text = errorValueText(co, -1, "lua runtime error");
        if (status == LUA_ERRMEM && guard.refused) text += " (" + memoryLimitText(guard.limits.memoryBytes) + ")";
        return failWith(std::move(text));
    }
    if (result) {
        result->clear();
        if (nresults > 0) lua_settop(co, 1); // the first returned value
        else lua_pushnil(co);
        if (!lua_checkstack(L, 3)) return failWith("not enough memory");
        lua_pushcfunction(L, toTextProtected);
        lua_xmove(co, L, 1);
        if (lua_pcall(L, 1, 1, 0) != LUA_OK) return failWith(errorValueText(L, -1, "lua runtime error"));
        size_t len = 0;
        const char* text = lua_tolstring(L, -1, &len);
        result->assign(text, len);
    }
    if (guard.expired) return failWith("");
    lua_settop(L, base);
    return true;
}

} // namespace tvq
