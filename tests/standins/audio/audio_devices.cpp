// A stand-in audio device enumerator: Wine has no loopback capture, so the
// audio tap tests register this DLL as the COM server of
// CLSID_MMDeviceEnumerator in their prefix. It has one default render device
// whose IAudioClient reports a scripted mix format and whose capture client
// hands out packets at the device's rate in real time, up to 10 ms each.
//
// The script is the file named by ZELKOR_AUDIO_SCRIPT, read when an
// enumerator is created, as words "key=value":
//   format=float|int16|int24|int32|extensible   (default float)
//   rate=<Hz> channels=<n>                      (default 48000, 2)
//   packets=ramp|silent|nodata|none             (default ramp)
//   fail=enumerator|default_device|activation|mix_format|initialize|capture_client|start
//   hang=activation release=<event name>        (Activate waits until the test
//                                                sets that named event)
// Samples of "ramp" cycle through the eight values of the format's pattern
// (kFloatPattern and the others below), counted over the whole stream;
// "silent" gives the same bytes flagged AUDCLNT_BUFFERFLAGS_SILENT, "nodata"
// packets without a buffer, "none" no packets at all.
//
// Each call of note appends one line to the file named by ZELKOR_AUDIO_RECORD:
//   create <object> / destroy <object>   (enumerator, device, client, capture)
//   GetDefaultAudioEndpoint <flow> <role>
//   Activate <1 when IAudioClient> <clsctx>
//   Initialize <share mode> 0x<flags> <duration> <period> <1 when the mix format>
//   Start / Stop
#include <windows.h>
#include <audioclient.h>
#include <ksmedia.h>
#include <mmdeviceapi.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/com_ptr.h"
#include "common/win_handles.h"

namespace {

// write_sample picks entries by sample index modulo 8, so channels share one running pattern: in
// stereo, frame 0 takes entries 0 and 1, and the pattern repeats every four frames. Some values
// lie beyond the range -1.0 to 1.0.
constexpr float kFloatPattern[8] = {-2.0f, -0.5f, 0.0f, 0.25f, 0.3f, 0.5f, 1.0f, 1.5f};
constexpr std::int16_t kInt16Pattern[8] = {-32768, -1, 0, 1, 1234, -1234, 32767, 256};
// Only the low 24 bits of each entry are used. 0x800000 is the most negative 24-bit sample and
// 0xFFFFFF is -1.
constexpr std::uint32_t kInt24Pattern[8] = {0x7FFFFF, 0x800000, 0x123456, 0xFFFFFF,
                                            0x0000FF, 0x00FF00, 0xABCDEF, 0x000100};
// Raw bit patterns, copied byte for byte. The unsigned type lets 0x80000000 and 0xFFFFFFFF stand
// in a braced list without a narrowing error.
constexpr std::uint32_t kInt32Pattern[8] = {0x7FFFFFFF, 0x80000000, 0x12345678, 0xFFFFFFFF,
                                            0x0000FFFF, 0x00010000, 0xFEDCBA98, 0x00008000};
// The cap counts frames, not time: 480 frames last 10 ms at 48000 Hz but 5 ms at 96000 Hz.
constexpr UINT32 kPacketFrames = 480;
constexpr GUID kFloatSubformat = {STATICGUIDOF(KSDATAFORMAT_SUBTYPE_IEEE_FLOAT)};

// Returns the variable as UTF-8, or an empty string when it is unset, empty or too long for the
// buffer. Callers therefore see one "not given" case.
std::string env_text(const wchar_t* name) {
    wchar_t value[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH);
    // When the buffer is too small the call returns the size it needs, terminator included, so a
    // result of MAX_PATH or more means nothing usable was copied.
    if (length == 0 || length >= MAX_PATH) return {};
    // One UTF-16 unit becomes at most three UTF-8 bytes, which sets the size. The zero fill and
    // the byte held back from the conversion keep the text terminated.
    char out[MAX_PATH * 3] = {};
    WideCharToMultiByte(CP_UTF8, 0, value, -1, out, sizeof out - 1, nullptr, nullptr);
    return out;
}

// Looks up the path and opens the file anew for each line, so no handle stays open between calls.
// Without a path, or when the file can't be opened, the line is dropped and the audio calls go on
// as usual.
void record(const std::string& line) {
    const std::string path = env_text(L"ZELKOR_AUDIO_RECORD");
    if (path.empty()) return;
    // One appending write per line, so a reader never sees half a line.
    zelkor::UniqueFile file(CreateFileA(path.c_str(), FILE_APPEND_DATA,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return;
    // The newline joins the text before the write, so that line and ending go out in a single
    // WriteFile.
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// Enumerator, Device and Stream each hold their own copy, passed down as the objects are created.
// A script file changed later affects only enumerators created after the change.
struct Script {
    std::string format = "float";
    DWORD rate = 48000;
    WORD channels = 2;
    std::string packets = "ramp";
    std::string fail;
    std::string hang;
    std::string release;

    // Exact comparison with a single word, so one script can fail one step. The default empty
    // string matches none of the step names.
    bool fails(const char* step) const { return fail == step; }
};

// Words are split at whitespace and then at their first "=", so a value can hold "=" but no space.
// Words without "=" are skipped and a repeated key keeps its last value. If the file can't be
// opened the loop doesn't run and the defaults stand.
Script read_script() {
    Script script;
    std::map<std::string, std::string> words;
    std::ifstream in(std::filesystem::u8path(env_text(L"ZELKOR_AUDIO_SCRIPT")));
    for (std::string word; in >> word;)
        if (const auto eq = word.find('='); eq != std::string::npos)
            words[word.substr(0, eq)] = word.substr(eq + 1);
    if (words.count("format")) script.format = words["format"];
    if (words.count("rate")) script.rate = std::stoul(words["rate"]);
    if (words.count("channels")) script.channels = static_cast<WORD>(std::stoul(words["channels"]));
    if (words.count("packets")) script.packets = words["packets"];
    if (words.count("fail")) script.fail = words["fail"];
    if (words.count("hang")) script.hang = words["hang"];
    if (words.count("release")) script.release = words["release"];
    return script;
}

// The mix format as the device would allocate it, extension included.
WAVEFORMATEXTENSIBLE mix_format(const Script& s) {
    // Zeroed first, so cbSize stays 0 for the plain formats, which carry no extension.
    WAVEFORMATEXTENSIBLE f{};
    f.Format.nChannels = s.channels;
    f.Format.nSamplesPerSec = s.rate;
    if (s.format == "int16") {
        f.Format.wFormatTag = WAVE_FORMAT_PCM;
        f.Format.wBitsPerSample = 16;
    } else if (s.format == "int24") {
        f.Format.wFormatTag = WAVE_FORMAT_PCM;
        f.Format.wBitsPerSample = 24;
    } else if (s.format == "int32") {
        f.Format.wFormatTag = WAVE_FORMAT_PCM;
        f.Format.wBitsPerSample = 32;
    } else if (s.format == "extensible") {
        f.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
        f.Format.wBitsPerSample = 32;
        // The number of bytes after the base structure: 40 - 18 = 22.
        f.Format.cbSize = sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX);
        f.Samples.wValidBitsPerSample = 32;
        // A speaker mask is given for stereo only; other channel counts leave the positions
        // unspecified.
        f.dwChannelMask = s.channels == 2 ? SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT : 0;
        f.SubFormat = kFloatSubformat;
    } else {
        // "float" and any unknown word end up here. write_sample has the same fallback, so the
        // bytes agree with the announced format; a new format needs a branch in both.
        f.Format.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
        f.Format.wBitsPerSample = 32;
    }
    // Needs channels and bits from the branches above. Stereo int24 gives 2 * 24 / 8 = 6 bytes per
    // frame, and at 48000 Hz 288000 bytes per second.
    f.Format.nBlockAlign = static_cast<WORD>(f.Format.nChannels * f.Format.wBitsPerSample / 8);
    f.Format.nAvgBytesPerSec = f.Format.nSamplesPerSec * f.Format.nBlockAlign;
    return f;
}

// Sample `index` of the stream, as the format stores it.
void write_sample(const std::string& format, std::uint64_t index, std::uint8_t* out) {
    const std::size_t k = index % 8;
    if (format == "int16") {
        std::memcpy(out, &kInt16Pattern[k], 2);
    } else if (format == "int24") {
        // Low byte first: 0x123456 is stored as 56 34 12.
        for (int b = 0; b < 3; ++b)
            out[b] = static_cast<std::uint8_t>(kInt24Pattern[k] >> (8 * b));
    } else if (format == "int32") {
        std::memcpy(out, &kInt32Pattern[k], 4);
    } else {
        // Serves "extensible" too, whose subformat is also 32-bit float.
        std::memcpy(out, &kFloatPattern[k], 4);
    }
}

// Records its life, so tests see that everything acquired is released.
class Lifetime {
  public:
    // Keeps the pointer, not a copy, so the name must outlive the object; the users here pass
    // string literals.
    explicit Lifetime(const char* name) : name_(name) { record(std::string("create ") + name_); }
    ~Lifetime() { record(std::string("destroy ") + name_); }
    // A copy would record a second "destroy" without a matching "create".
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

  private:
    const char* name_;
};

// What the audio client and its capture client share: the stream's clock and
// the frames handed out so far.
struct Stream {
    // Script and format are set in AudioClient's constructor and only read afterwards, so they are
    // used without the lock.
    Script script;
    WAVEFORMATEXTENSIBLE format{};
    // Guards the clock, the frame count, the pending packet and the buffer, which AudioClient and
    // CaptureClient may touch from different threads.
    std::mutex lock;
    bool started = false;
    ULONGLONG started_at = 0;
    // Advances only in ReleaseBuffer. It gives both the reported position and the place in the
    // sample pattern.
    std::uint64_t frames_out = 0;
    UINT32 pending = 0; // frames of the packet GetNextPacketSize announced
    // GetBuffer hands out a pointer into this storage, which the next GetBuffer that has frames
    // refills.
    std::vector<std::uint8_t> buffer;

    // The caller must hold the lock. Example at 48000 Hz: 25 ms after Start 1200 frames are due;
    // with 480 handed out, 720 remain and the cap returns 480. Once those are released the next
    // call returns 240.
    UINT32 frames_due() {
        if (!started || script.packets == "none") return 0;
        const ULONGLONG elapsed = GetTickCount64() - started_at;
        const std::uint64_t due = elapsed * script.rate / 1000;
        // Without this check the unsigned subtraction below could wrap and yield a full packet.
        if (due <= frames_out) return 0;
        return static_cast<UINT32>(std::min<std::uint64_t>(due - frames_out, kPacketFrames));
    }
};

class CaptureClient : public zelkor::com_object<CaptureClient, IAudioCaptureClient> {
  public:
    // Shared ownership keeps the stream alive even if the audio client is released first.
    explicit CaptureClient(std::shared_ptr<Stream> stream) : stream_(std::move(stream)) {}

    HRESULT STDMETHODCALLTYPE GetBuffer(BYTE** data, UINT32* frames, DWORD* flags, UINT64* position,
                                        UINT64* qpc) override {
        if (!data || !frames || !flags) return E_POINTER;
        std::lock_guard hold(stream_->lock);
        Stream& s = *stream_;
        // Uses the size GetNextPacketSize announced, if any, because the clock has moved on since
        // then. A second GetBuffer without a release returns the same frames again.
        if (s.pending == 0) s.pending = s.frames_due();
        *frames = s.pending;
        *flags = 0;
        *data = nullptr;
        if (position) *position = s.frames_out;
        if (qpc) *qpc = 0;
        // This is a success code, so SUCCEEDED alone doesn't tell a caller that there is data; the
        // frame count is 0 and the data pointer null.
        if (s.pending == 0) return AUDCLNT_S_BUFFER_EMPTY;
        const std::size_t bytes_per_sample = s.format.Format.wBitsPerSample / 8;
        const std::size_t samples = std::size_t(s.pending) * s.script.channels;
        s.buffer.assign(samples * bytes_per_sample, 0);
        // The pattern runs on across packets: after 481 stereo frames the next sample is number
        // 962, which is entry 2.
        const std::uint64_t first = s.frames_out * s.script.channels;
        for (std::size_t i = 0; i < samples; ++i)
            write_sample(s.script.format, first + i, s.buffer.data() + i * bytes_per_sample);
        if (s.script.packets == "silent") *flags = AUDCLNT_BUFFERFLAGS_SILENT;
        // With "nodata" the caller gets S_OK and a frame count above zero, but a null pointer.
        if (s.script.packets != "nodata") *data = s.buffer.data();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ReleaseBuffer(UINT32 frames) override {
        std::lock_guard hold(stream_->lock);
        // Trusts the caller's count. Releasing 0 frames leaves the position alone, so the same
        // samples are offered again.
        stream_->frames_out += frames;
        stream_->pending = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetNextPacketSize(UINT32* frames) override {
        if (!frames) return E_POINTER;
        std::lock_guard hold(stream_->lock);
        // Repeated calls give the same size until ReleaseBuffer clears it; only an empty result is
        // computed again.
        if (stream_->pending == 0) stream_->pending = stream_->frames_due();
        *frames = stream_->pending;
        return S_OK;
    }

  private:
    Lifetime life_{"capture"};
    std::shared_ptr<Stream> stream_;
};

class AudioClient : public zelkor::com_object<AudioClient, IAudioClient> {
  public:
    explicit AudioClient(const Script& script) : stream_(std::make_shared<Stream>()) {
        stream_->script = script;
        stream_->format = mix_format(script);
    }

    HRESULT STDMETHODCALLTYPE Initialize(AUDCLNT_SHAREMODE share, DWORD flags,
                                         REFERENCE_TIME duration, REFERENCE_TIME period,
                                         const WAVEFORMATEX* format, LPCGUID) override {
        char line[160];
        // The last field compares addresses: it is 1 for the very pointer the latest GetMixFormat
        // returned, and 0 for a copy with equal contents.
        std::snprintf(line, sizeof line, "Initialize %d 0x%lx %lld %lld %d", int(share),
                      static_cast<unsigned long>(flags), static_cast<long long>(duration),
                      static_cast<long long>(period), format == given_ ? 1 : 0);
        record(line);
        return stream_->script.fails("initialize") ? AUDCLNT_E_UNSUPPORTED_FORMAT : S_OK;
    }
    // Reports as many frames as the rate, which is one second of audio.
    HRESULT STDMETHODCALLTYPE GetBufferSize(UINT32* frames) override {
        if (!frames) return E_POINTER;
        *frames = stream_->script.rate;
        return S_OK;
    }
    // In units of 100 ns, so 100000 is 10 ms.
    HRESULT STDMETHODCALLTYPE GetStreamLatency(REFERENCE_TIME* latency) override {
        if (!latency) return E_POINTER;
        *latency = 100000;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetCurrentPadding(UINT32* frames) override {
        if (!frames) return E_POINTER;
        *frames = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE IsFormatSupported(AUDCLNT_SHAREMODE, const WAVEFORMATEX*,
                                                WAVEFORMATEX** closest) override {
        if (closest) *closest = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetMixFormat(WAVEFORMATEX** format) override {
        if (!format) return E_POINTER;
        *format = nullptr;
        if (stream_->script.fails("mix_format")) return AUDCLNT_E_DEVICE_INVALIDATED;
        // The caller owns this block and frees it with CoTaskMemFree. The full extensible
        // structure is allocated for every format; cbSize tells whether the tail counts.
        auto* copy = static_cast<WAVEFORMATEXTENSIBLE*>(CoTaskMemAlloc(sizeof stream_->format));
        if (!copy) return E_OUTOFMEMORY;
        *copy = stream_->format;
        given_ = &copy->Format;
        *format = &copy->Format;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDevicePeriod(REFERENCE_TIME* normal,
                                              REFERENCE_TIME* minimum) override {
        if (normal) *normal = 100000;
        if (minimum) *minimum = 30000;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Start() override {
        record("Start");
        // Recorded before it fails, so the attempt shows in the record while the stream stays
        // stopped.
        if (stream_->script.fails("start")) return AUDCLNT_E_NOT_INITIALIZED;
        std::lock_guard hold(stream_->lock);
        stream_->started = true;
        stream_->started_at = GetTickCount64();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Stop() override {
        record("Stop");
        std::lock_guard hold(stream_->lock);
        // No new packets come due from here on, but one already announced can still be fetched.
        stream_->started = false;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Reset() override { return S_OK; }
    // The handle is neither kept nor signalled, so a reader has to poll for packets.
    HRESULT STDMETHODCALLTYPE SetEventHandle(HANDLE) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetService(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (stream_->script.fails("capture_client")) return AUDCLNT_E_WRONG_ENDPOINT_TYPE;
        if (!IsEqualIID(iid, __uuidof(IAudioCaptureClient))) return E_NOINTERFACE;
        // Each call makes a new capture client on the same stream; two of them would draw from one
        // frame count.
        auto capture = zelkor::make_com<CaptureClient>(stream_);
        return capture->QueryInterface(iid, out);
    }

  private:
    Lifetime life_{"client"};
    std::shared_ptr<Stream> stream_;
    const WAVEFORMATEX* given_ = nullptr; // compared only, never read
};

class Device : public zelkor::com_object<Device, IMMDevice> {
  public:
    explicit Device(const Script& script) : script_(script) {}

    HRESULT STDMETHODCALLTYPE Activate(REFIID iid, DWORD clsctx, PROPVARIANT*,
                                       void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        const bool audio_client = IsEqualIID(iid, __uuidof(IAudioClient)) != FALSE;
        record("Activate " + std::to_string(audio_client ? 1 : 0) + " " + std::to_string(clsctx));
        // Waiting comes before the failure check, so a script with both "hang" and "fail" set to
        // activation waits first and then fails.
        if (script_.hang == "activation") wait_for_release();
        if (script_.fails("activation")) return E_NOINTERFACE;
        if (!audio_client) return E_NOINTERFACE;
        auto client = zelkor::make_com<AudioClient>(script_);
        return client->QueryInterface(iid, out);
    }
    HRESULT STDMETHODCALLTYPE OpenPropertyStore(DWORD, IPropertyStore** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetId(LPWSTR* id) override {
        if (!id) return E_POINTER;
        // An array, not a pointer, so sizeof counts the whole text in bytes with its terminator.
        static const wchar_t kId[] = L"{0.0.0.00000000}.{standin-render}";
        *id = static_cast<LPWSTR>(CoTaskMemAlloc(sizeof kId));
        if (!*id) return E_OUTOFMEMORY;
        std::memcpy(*id, kId, sizeof kId);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetState(DWORD* state) override {
        if (!state) return E_POINTER;
        *state = DEVICE_STATE_ACTIVE;
        return S_OK;
    }

  private:
    // A device activation that does not come back until the test lets it.
    void wait_for_release() const {
        // Widens byte by byte, so the event name must be plain ASCII.
        const std::wstring name(script_.release.begin(), script_.release.end());
        // Opens an existing event and never creates one: the test must create it before Activate
        // is called, or the wait is skipped.
        zelkor::UniqueHandle event(OpenEventW(SYNCHRONIZE, FALSE, name.c_str()));
        if (event) WaitForSingleObject(event.get(), INFINITE);
        record("Activate released");
    }

    // Declared first and so destroyed last: the "destroy" line is written after the other members
    // are gone. The other classes here keep the same order.
    Lifetime life_{"device"};
    Script script_;
};

class Enumerator : public zelkor::com_object<Enumerator, IMMDeviceEnumerator> {
  public:
    explicit Enumerator(Script script) : script_(std::move(script)) {}

    HRESULT STDMETHODCALLTYPE EnumAudioEndpoints(EDataFlow, DWORD,
                                                 IMMDeviceCollection** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    // Flow and role are recorded but don't affect the choice; every combination gets a new Device
    // with the same script.
    HRESULT STDMETHODCALLTYPE GetDefaultAudioEndpoint(EDataFlow flow, ERole role,
                                                      IMMDevice** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        record("GetDefaultAudioEndpoint " + std::to_string(int(flow)) + " " +
               std::to_string(int(role)));
        if (script_.fails("default_device")) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
        auto device = zelkor::make_com<Device>(script_);
        return device->QueryInterface(__uuidof(IMMDevice), reinterpret_cast<void**>(out));
    }
    HRESULT STDMETHODCALLTYPE GetDevice(LPCWSTR, IMMDevice** out) override {
        if (out) *out = nullptr;
        return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    }
    HRESULT STDMETHODCALLTYPE
    RegisterEndpointNotificationCallback(IMMNotificationClient*) override {
        // Accepts the callback without keeping it, so no device change is ever reported.
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE
    UnregisterEndpointNotificationCallback(IMMNotificationClient*) override {
        return S_OK;
    }

  private:
    Lifetime life_{"enumerator"};
    Script script_;
};

class EnumeratorFactory : public zelkor::com_object<EnumeratorFactory, IClassFactory> {
  public:
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        // Read for each enumerator, so a test can change the script between two of them in one
        // process.
        Script script = read_script();
        // Returns before the object exists, so the record shows no "create enumerator" for this
        // failure.
        if (script.fails("enumerator")) return REGDB_E_CLASSNOTREG;
        auto object = zelkor::make_com<Enumerator>(std::move(script));
        return object->QueryInterface(iid, out);
    }
    // Needs no lock count, since DllCanUnloadNow refuses every time.
    HRESULT STDMETHODCALLTYPE LockServer(WINBOOL) override { return S_OK; }
};

} // namespace

// The entry point COM calls once it has loaded the DLL. From here the chain runs factory,
// enumerator, device, audio client, capture client, each object made by a call on the one before
// it.
extern "C" __declspec(dllexport) HRESULT WINAPI
    DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualCLSID(clsid, __uuidof(MMDeviceEnumerator))) return CLASS_E_CLASSNOTAVAILABLE;
    auto factory = zelkor::make_com<EnumeratorFactory>();
    return factory->QueryInterface(iid, out);
}

// Stays loaded: a capture may outlive every reference COM counts.
extern "C" __declspec(dllexport) HRESULT WINAPI DllCanUnloadNow() {
    return S_FALSE;
}
