// Cost of one "Rule fired" information line to the thread that logs it, with the log file
// behind three channel set-ups: formatted and written by the caller (one write and flush per
// line), POCO's AsyncChannel in front of that (a notification per line, still one write
// and flush per line on its thread), and the service's own queue (batched writes), reached
// through a Poco::Message or as a plain line (logLine: no message, no process-id system call).
// One thread or four log at once; the figures are per line on a logging thread.
#include "core/LogLine.h"
#include "service/logging/AsyncLogChannel.h"
#include "service/logging/Logging.h"

#include <Poco/AsyncChannel.h>
#include <Poco/AutoPtr.h>
#include <Poco/FileChannel.h>
#include <Poco/FormattingChannel.h>
#include <Poco/Logger.h>
#include <Poco/PatternFormatter.h>
#include <Poco/TemporaryFile.h>
#include <benchmark/benchmark.h>

#include <string>

namespace {

enum Setup { Direct = 0, PocoAsync = 1, Queue = 2, QueueLine = 3 };

Poco::AutoPtr<Poco::Channel> fileBehind(const std::string& path, bool formatted) {
    Poco::AutoPtr<Poco::FileChannel> file(new Poco::FileChannel(path));
    file->setProperty("rotation", "10 M");
    file->setProperty("archive", "timestamp");
    file->setProperty("compress", "true");
    file->setProperty("purgeCount", "10");
    if (!formatted) return file;
    Poco::AutoPtr<Poco::PatternFormatter> formatter(new Poco::PatternFormatter(tvq::kLogPattern));
    formatter->setProperty("times", "local");
    return new Poco::FormattingChannel(formatter, file);
}

struct Bench {
    Poco::TemporaryFile dir;
    Poco::AutoPtr<Poco::Channel> channel;

    explicit Bench(Setup setup) {
        dir.createDirectories();
        const std::string path = dir.path() + "/bench.log";
        switch (setup) {
        case Direct: channel = fileBehind(path, true); break;
        case PocoAsync: channel = new Poco::AsyncChannel(fileBehind(path, true)); break;
        case Queue:
        case QueueLine: channel = new tvq::AsyncLogChannel(fileBehind(path, false)); break;
        }
        channel->open();
    }
    ~Bench() { channel->close(); }
};

Bench* shared = nullptr;

void BM_RuleFiredLine(benchmark::State& state) {
    const auto setup = static_cast<Setup>(state.range(0));
    if (state.thread_index() == 0) shared = new Bench(setup);
    static const char* const names[] = {"BenchLogDirect", "BenchLogPocoAsync", "BenchLogQueue", "BenchLogQueueLine"};
    Poco::Logger& logger = Poco::Logger::get(names[setup]);
    if (state.thread_index() == 0) {
        logger.setChannel(shared->channel);
        logger.setLevel(Poco::Message::PRIO_INFORMATION);
    }
    const std::string destination = "node://5f0c2a/send";
    long i = 0;
    for (auto _ : state) {
        if (!logger.information()) continue;
        std::string text = "Rule fired: " + destination + " = " + std::to_string(++i);
        if (setup == QueueLine)
            tvq::logLine(logger, Poco::Message::PRIO_INFORMATION, std::move(text));
        else
            logger.information(text);
    }
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0) {
        // Writing out what is queued belongs to the run, not to the next one.
        delete shared;
        shared = nullptr;
        logger.setChannel(nullptr);
    }
}

// A line below the level: no formatting, no channel.
void BM_LineBelowLevel(benchmark::State& state) {
    Poco::Logger& logger = Poco::Logger::get("BenchLogFiltered");
    logger.setLevel(Poco::Message::PRIO_WARNING);
    const std::string destination = "node://5f0c2a/send";
    long i = 0;
    for (auto _ : state) {
        if (logger.information())
            logger.information("Rule fired: " + destination + " = " + std::to_string(++i));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_RuleFiredLine)->ArgName("setup")->Arg(Direct)->Arg(PocoAsync)->Arg(Queue)->Arg(QueueLine)->Threads(1)->Threads(4)
    ->UseRealTime()->Iterations(200000);
BENCHMARK(BM_LineBelowLevel);
