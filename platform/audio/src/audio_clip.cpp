/*
 * Turns WAV files into clips of interleaved float samples. LoadWav reads the whole file into
 * memory, DecodeWav checks and converts the bytes into a PcmData, and Create passes the result to
 * the current engine as an asset. DecodeWav first walks the chunks and validates the format
 * afterwards, so its output is not touched until the checks have passed. Failures travel as text
 * made of source, field and detail, which LoadWav logs and copies to the caller. The AudioClip
 * constructor repairs a bad channel count or sample rate instead of failing.
 */
#include "korrin/audio/audio_clip.hpp"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "korrin/core/log.hpp"

namespace korrin {

namespace {

// Both readers build little-endian values byte by byte, so neither host byte order nor alignment
// matters: 44 AC 00 00 (hex) reads as 44100.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  // Each byte is widened before its shift, because a top byte of 0x80 or more would not fit a
  // signed int when shifted by 24.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// Four bytes as text for messages: printable characters as they are, others as hex.
std::string FourCC(const uint8_t* p) {
  std::string s;
  for (int i = 0; i < 4; ++i) {
    if (p[i] >= 32 && p[i] < 127) {
      s.push_back(static_cast<char>(p[i]));
    } else {
      char hex[8];
      // A zero byte becomes four visible characters, so the text holds no terminator and c_str()
      // shows all of it.
      std::snprintf(hex, sizeof hex, "\\x%02x", p[i]);
      s += hex;
    }
  }
  return s;
}

// Serves the error text only: adding a case here does not make DecodeWav accept that format.
const char* FormatName(unsigned format) {
  switch (format) {
    case 2: return "Microsoft ADPCM";
    case 6: return "A-law";
    case 7: return "mu-law";
    case 0x11: return "IMA ADPCM";
    case 0x55: return "MP3";
    default: return "unknown";
  }
}

// Returns false so that a check can report and leave in one statement. The attribute lets the
// compiler match the arguments to the format.
[[gnu::format(printf, 4, 5)]] bool Fail(std::string& error, std::string_view source, const char* field, const char* fmt,
                                        ...) {
  char msg[256];
  va_list args;
  va_start(args, fmt);
  // Cuts the detail at 255 characters; source and field are appended in full below.
  std::vsnprintf(msg, sizeof msg, fmt, args);
  va_end(args);
  error.assign(source);
  error += ": ";
  error += field;
  error += ": ";
  error += msg;
  return false;
}

}  // namespace

// On false, out is unchanged and error says why. The bytes are only read, and only during the
// call.
bool DecodeWav(std::span<const uint8_t> bytes, std::string_view src, PcmData& out, std::string& error) {
  const uint8_t* b = bytes.data();
  const size_t size = bytes.size();
  if (size < 12)
    return Fail(error, src, "RIFF header", "the file has %zu bytes, fewer than the 12 of a WAV header", size);
  if (std::memcmp(b, "RIFF", 4) != 0)
    return Fail(error, src, "RIFF header", "expected 'RIFF' at byte 0, found '%s'", FourCC(b).c_str());
  if (std::memcmp(b + 8, "WAVE", 4) != 0)
    return Fail(error, src, "RIFF header", "expected 'WAVE' at byte 8, found '%s'", FourCC(b + 8).c_str());

  bool haveFmt = false;
  unsigned format = 0, channels = 0, bits = 0, blockAlign = 0;
  uint32_t rate = 0;
  const uint8_t* data = nullptr;
  uint32_t dataSize = 0;
  size_t pos = 12;
  // Needs a whole 8-byte chunk header; fewer bytes left at the end are ignored.
  while (pos + 8 <= size) {
    const uint8_t* chunk = b + pos;
    const uint32_t csize = U32(chunk + 4);
    const size_t body = pos + 8;
    const std::string id = FourCC(chunk);
    // The loop condition guarantees body <= size, so this subtraction cannot wrap, whereas body +
    // csize could where size_t is 32 bits.
    if (csize > size - body) {
      std::string field = id + " chunk";
      return Fail(error, src, field.c_str(), "size %u at byte %zu runs past the end of the file (%zu bytes left)", csize,
                  pos + 4, size - body);
    }
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (csize < 16) return Fail(error, src, "fmt chunk", "size %u is below the 16 bytes of a PCM format", csize);
      const uint8_t* f = b + body;
      format = U16(f);
      channels = U16(f + 2);
      rate = U32(f + 4);
      blockAlign = U16(f + 12);
      bits = U16(f + 14);
      if (format == 0xFFFE) {
        if (csize < 40) return Fail(error, src, "fmt chunk", "the extensible format needs 40 bytes, the chunk has %u", csize);
        format = U16(f + 24);  // first two bytes of the sub-format GUID
      }
      haveFmt = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // With several data chunks the last one wins. An empty chunk still sets the pointer and
      // decodes to zero samples.
      data = b + body;
      dataSize = csize;
    }
    // Chunks start on even offsets, so an odd size has a pad byte: size 5 moves on by 6. If the
    // pad is absent at the end, pos passes size and the loop stops.
    pos = body + csize + (csize & 1u);
  }
  // Checked after the walk, so the fmt and data chunks may come in either order.
  if (!haveFmt) return Fail(error, src, "fmt chunk", "missing: no format description in the file");
  if (format != 1 && format != 3)
    return Fail(error, src, "fmt chunk", "audio format %u (%s) is not supported; PCM (1) and IEEE float (3) are", format,
                FormatName(format));
  if (channels == 0) return Fail(error, src, "fmt chunk", "channels is 0");
  if (channels > 2) return Fail(error, src, "fmt chunk", "%u channels; only mono and stereo are supported", channels);
  // The upper bound also keeps the later cast to int in range.
  if (rate == 0 || rate > 768000)
    return Fail(error, src, "fmt chunk", "sample rate %u is out of range (1 to 768000)", rate);
  if (format == 1 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return Fail(error, src, "fmt chunk", "bits per sample %u is not supported for PCM (8, 16, 24, 32)", bits);
  if (format == 3 && bits != 32 && bits != 64)
    return Fail(error, src, "fmt chunk", "bits per sample %u is not supported for float (32, 64)", bits);
  // Not zero after the checks above, so the modulo below is defined. 16-bit stereo gives 2 * 2 =
  // 4.
  const unsigned frameBytes = channels * (bits / 8);
  if (blockAlign != frameBytes)
    return Fail(error, src, "fmt chunk", "block align %u does not match %u channel(s) of %u bits (expected %u)", blockAlign,
                channels, bits, frameBytes);
  if (!data) return Fail(error, src, "data chunk", "missing: the file has no samples");
  if (dataSize % frameBytes != 0)
    return Fail(error, src, "data chunk", "size %u is not a whole number of %u-byte frames", dataSize, frameBytes);

  // Counts single samples, not frames: 400 bytes of 16-bit stereo are 200 samples in 100 frames.
  const size_t count = dataSize / (bits / 8);
  out.channels = static_cast<int>(channels);
  out.sampleRate = static_cast<int>(rate);
  out.samples.resize(count);
  const unsigned bytesPer = bits / 8;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = data + i * bytesPer;
    float v = 0.0f;
    if (format == 1) {
      switch (bits) {
        // 8-bit PCM is unsigned with silence at 128: 0 gives -1, 255 gives about 0.992.
        case 8: v = (static_cast<float>(p[0]) - 128.0f) / 128.0f; break;
        case 16: v = static_cast<float>(static_cast<int16_t>(U16(p))) / 32768.0f; break;
        case 24: {
          // The three bytes go to the top of the word and the shift back down copies the sign: FF
          // FF FF becomes 0xFFFFFF00, then -1.
          int32_t s = static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                                           static_cast<uint32_t>(p[2]) << 24) >> 8;
          v = static_cast<float>(s) / 8388608.0f;
          break;
        }
        default: v = static_cast<float>(static_cast<double>(static_cast<int32_t>(U32(p))) / 2147483648.0); break;
      }
    } else if (bits == 32) {
      uint32_t u = U32(p);
      // Float samples are taken bit for bit, so values beyond -1 to 1 stay as they are.
      std::memcpy(&v, &u, 4);
    } else {
      uint64_t u = static_cast<uint64_t>(U32(p)) | (static_cast<uint64_t>(U32(p + 4)) << 32);
      double d;
      std::memcpy(&d, &u, 8);
      v = static_cast<float>(d);
    }
    out.samples[i] = v;
  }
  return true;
}

AudioClip::AudioClip(std::string name, std::vector<float> samples, int channels, int sampleRate)
    : Asset(std::move(name)), samples_(std::move(samples)), channels_(channels), sampleRate_(sampleRate) {
  // Must be settled before the padding below, which divides by channels_. The messages use
  // this->name() because the parameter has been moved from.
  if (channels_ != 1 && channels_ != 2) {
    log::Error("AudioClip '%s': channels %d is not 1 or 2; using mono", this->name().c_str(), channels_);
    channels_ = 1;
  }
  if (sampleRate_ <= 0) {
    log::Error("AudioClip '%s': sample rate %d is not positive; using 44100", this->name().c_str(), sampleRate_);
    sampleRate_ = 44100;
  }
  // A dangling half frame gets its missing channel as silence rather than being dropped.
  if (samples_.size() % static_cast<size_t>(channels_) != 0) samples_.push_back(0.0f);
}

AudioClip* AudioClip::Create(std::string name, std::vector<float> samples, int channels, int sampleRate) {
  return Engine::Current().CreateAsset<AudioClip>(std::move(name), std::move(samples), channels, sampleRate);
}

// Returns null on failure, after logging; errorOut may be null and is left alone on success.
AudioClip* AudioClip::LoadWav(const std::string& path, std::string* errorOut) {
  std::string error;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": file: cannot be opened for reading";
  } else {
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    PcmData pcm;
    if (DecodeWav(bytes, path, pcm, error)) {
      std::string name = path;
      size_t slash = name.find_last_of('/');
      // The asset name keeps its extension: "sounds/hit.wav" becomes "hit.wav".
      if (slash != std::string::npos) name = name.substr(slash + 1);
      return Create(std::move(name), std::move(pcm.samples), pcm.channels, pcm.sampleRate);
    }
  }
  log::Error("AudioClip: %s", error.c_str());
  if (errorOut) *errorOut = error;
  return nullptr;
}

}  // namespace korrin
