// The audio tap under Wine: 48 kHz stereo float captured through the stand-in
// audio device enumerator (tests/standins/audio), whose packets come at the
// device's rate in real time, at chunk intervals of 20 and 80 ms. For each:
// chunk lines and Base64 bytes per second as they arrive here, and whether the
// tap keeps up: the audio the chunks carry against the span of their tick
// stamps (1.00 is real time), and how long a chunk takes from its stamp to this
// program. Baseline, measured in the same run: a raw pipe client sending lines
// of the 80 ms chunk's length as fast as it can, read here the same way; the
// tap's bytes per second are printed as a share of that throughput.
//   audio_tap_bench.exe [runs] [chunks]   (3 runs of 100 chunks by default;
//   ZELKOR_TEST_LAUNCHER and ZELKOR_TEST_AUDIO_STANDIN as for the tests)
// Internal role: audio_tap_bench.exe --flood PIPE LINES BYTES
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_common.h"
#include "peer.h"
#include "tests/standins/audio/audio_registration.h"

namespace {

using namespace bench;
using namespace peer;

constexpr int kRate = 48000, kChannels = 2;

int cannot_measure(const std::string& why) {
    return bench::cannot_measure("audio_tap_bench", why);
}

// Base64 characters of a chunk of `interval` ms at 48 kHz stereo 16-bit.
std::size_t base64_length(int interval) {
    const std::size_t bytes = std::size_t(kRate) * interval / 1000 * kChannels * 2;
    return (bytes + 2) / 3 * 4;
}

// The baseline's client: `lines` lines of `bytes` characters, written at once.
int flood_role(const wchar_t* name, int lines, int bytes) {
    HANDLE h = INVALID_HANDLE_VALUE;
    for (int i = 0; i < 200 && h == INVALID_HANDLE_VALUE; ++i) {
        h = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) Sleep(20);
    }
    if (h == INVALID_HANDLE_VALUE) return 1;
    const std::string line = "AUDIOTAP " + std::string(std::size_t(bytes), 'A') + "\n";
    bool ok = true;
    for (int i = 0; ok && i < lines; ++i) {
        DWORD written = 0;
        ok = WriteFile(h, line.data(), DWORD(line.size()), &written, nullptr) &&
             written == line.size();
    }
    CloseHandle(h);
    return ok ? 0 : 1;
}

struct Throughput {
    double lines_per_s = 0, bytes_per_s = 0;
};

// Raw pipe line throughput, in lines of the given length.
std::optional<Throughput> raw_lines(int lines, std::size_t bytes) {
    PipeServer server(unique_pipe_name("audiotap-raw"));
    if (!server.valid()) return std::nullopt;
    Process client(quoted(self_path()) + L" --flood " + widen(server.name()) + L" " +
                   std::to_wstring(lines) + L" " + std::to_wstring(bytes));
    if (!client.started() || !server.accept()) return std::nullopt;
    // The clock starts with the first line, as it does for the tap's chunks.
    if (!server.read_line()) return std::nullopt;
    const double t0 = now_ms();
    std::size_t read_bytes = 0;
    for (int i = 1; i < lines; ++i) {
        const auto line = server.read_line();
        if (!line) return std::nullopt;
        read_bytes += line->size() + 1;
    }
    const double t = now_ms() - t0;
    if (client.wait() != 0u) return std::nullopt;
    return Throughput{(lines - 1) * 1000.0 / t, read_bytes * 1000.0 / t};
}

struct TapRun {
    Throughput rate;
    double base64_per_s = 0;
    double audio_per_tick = 0; // seconds of audio per second of tick stamps
    double chunk_ms = 0;       // mean spacing of the stamps
    double median_lag_ms = 0, max_lag_ms = 0;
};

std::vector<std::string> tabs(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t tab; (tab = text.find('\t', start)) != std::string::npos; start = tab + 1)
        parts.push_back(text.substr(start, tab - start));
    parts.push_back(text.substr(start));
    return parts;
}

std::optional<TapRun> tap(int interval, int chunks, const std::wstring& script) {
    PipeServer wire(unique_pipe_name("audiotap-bench"));
    if (!wire.valid()) return std::nullopt;
    LaunchOptions how =
        with_env({{"ZELKOR_NO_MAIN_WINDOW", "1"}, {"ZELKOR_AUDIO_SCRIPT", narrow(script)}},
                 {"ZELKOR_PIPE_TOKEN", "ZELKOR_AUDIO_RECORD"});
    Process launcher(launcher_command({L"https://example.test/", widen(wire.name()), L"Bench"}),
                     how);
    if (!launcher.started() || !wire.accept()) return std::nullopt;
    const auto theme = wire.read_line();
    if (!theme || !theme->starts_with("SYS theme ")) return std::nullopt;
    if (!wire.write_line("AUDIOTAP b system\t0\t" + std::to_string(interval))) return std::nullopt;
    const auto reply = wire.read_line();
    if (!reply || *reply != "GOT b {\"ok\":true,\"sampleRate\":48000,\"channels\":2}")
        return std::nullopt;

    // The first chunk starts the clock; the frames after it against the stamps.
    std::vector<double> lags;
    double t0 = 0;
    unsigned long long first_tick = 0, last_tick = 0;
    std::size_t frames = 0, bytes = 0, base64 = 0;
    for (int i = 0; i <= chunks; ++i) {
        const auto line = wire.read_line();
        const ULONGLONG arrived = GetTickCount64();
        if (!line || !line->starts_with("AUDIOTAP ")) return std::nullopt;
        const auto fields = tabs(line->substr(9));
        if (fields.size() != 5) return std::nullopt;
        const unsigned long long tick = std::strtoull(fields[4].c_str(), nullptr, 10);
        lags.push_back(double(arrived) - double(tick));
        if (i == 0) {
            t0 = now_ms();
            first_tick = tick;
            continue;
        }
        frames += std::size_t(std::atoi(fields[3].c_str()));
        bytes += line->size() + 1;
        base64 += fields[0].size();
        last_tick = tick;
    }
    const double t = now_ms() - t0;
    wire.write_line("AUDIOTAP STOP");
    wire.write_line("QUIT");
    if (launcher.wait() != 0u) return std::nullopt;
    if (last_tick <= first_tick) return std::nullopt;

    TapRun run;
    run.rate = {chunks * 1000.0 / t, bytes * 1000.0 / t};
    run.base64_per_s = base64 * 1000.0 / t;
    run.audio_per_tick = (double(frames) / kRate) / (double(last_tick - first_tick) / 1000.0);
    run.chunk_ms = double(last_tick - first_tick) / chunks;
    std::sort(lags.begin(), lags.end());
    run.median_lag_ms = lags[lags.size() / 2];
    run.max_lag_ms = lags.back();
    return run;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc >= 5 && std::wstring(argv[1]) == L"--flood")
        return flood_role(argv[2], _wtoi(argv[3]), _wtoi(argv[4]));
    const int runs = argc > 1 ? std::max(1, _wtoi(argv[1])) : 3;
    const int chunks = argc > 2 ? std::max(2, _wtoi(argv[2])) : 100;
    if (launcher_exe().empty()) return cannot_measure("ZELKOR_TEST_LAUNCHER is not set");
    standin_audio::Registration registration(path_from_env("ZELKOR_TEST_AUDIO_STANDIN"));
    if (!registration.ready())
        return cannot_measure("the stand-in audio device enumerator could not be registered "
                              "(ZELKOR_TEST_AUDIO_STANDIN)");
    const std::wstring script = scratch_folder("audiotap-bench") + L"script.txt";
    if (!write_file(script, "format=float rate=48000 channels=2 packets=ramp"))
        return cannot_measure("the stand-in's script could not be written");

    const std::size_t line_bytes = base64_length(80);
    std::vector<double> raw_lines_s, raw_bytes_s;
    for (int r = 0; r < runs; ++r) {
        const auto raw = raw_lines(std::max(50, chunks), line_bytes);
        if (!raw) return cannot_measure("the raw pipe baseline failed");
        raw_lines_s.push_back(raw->lines_per_s);
        raw_bytes_s.push_back(raw->bytes_per_s);
    }
    const double base_bytes = median(raw_bytes_s);
    std::printf("audio tap under Wine, 48 kHz stereo float, median of %d runs of %d chunks\n", runs,
                chunks);
    std::printf("raw pipe, lines of %zu bytes:  %8.0f lines/s  %10.0f bytes/s  (baseline)\n",
                line_bytes, median(raw_lines_s), base_bytes);

    for (int interval : {20, 80}) {
        std::vector<double> lines_s, bytes_s, base64_s, audio, spacing, lag, worst;
        for (int r = 0; r < runs; ++r) {
            const auto run = tap(interval, chunks, script);
            if (!run)
                return cannot_measure("the tap at " + std::to_string(interval) +
                                      " ms did not stream");
            lines_s.push_back(run->rate.lines_per_s);
            bytes_s.push_back(run->rate.bytes_per_s);
            base64_s.push_back(run->base64_per_s);
            audio.push_back(run->audio_per_tick);
            spacing.push_back(run->chunk_ms);
            lag.push_back(run->median_lag_ms);
            worst.push_back(run->max_lag_ms);
        }
        const double audio_ratio = median(audio);
        const bool keeps_up = audio_ratio > 0.98 && median(worst) < 10.0 * interval;
        std::printf("tap at %3d ms: %6.1f lines/s  %8.0f Base64 bytes/s  %8.0f line bytes/s"
                    "  ratio %.4f of baseline bytes/s\n",
                    interval, median(lines_s), median(base64_s), median(bytes_s),
                    median(bytes_s) / base_bytes);
        std::printf("               audio %.3f s per stamped s, a chunk every %.1f ms, "
                    "stamp to here %.0f ms (max %.0f): %s\n",
                    audio_ratio, median(spacing), median(lag), median(worst),
                    keeps_up ? "keeps up" : "falls behind");
    }
    return 0;
}
