// WAV decoding: the formats we read, and errors that name the file, the chunk or field and the fault.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "korrin/audio/audio_clip.hpp"
#include "korrin_test/engine_fixture.hpp"

using namespace korrin;

namespace {

// Writes the low byte first, as WAV requires, whatever the host's byte order. It overwrites in
// place and never grows the vector, so at + 2 bytes must already exist.
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
// Same rule for four bytes: 0x12345678 is stored as 78 56 34 12, and the vector must already reach
// at + 4.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
// Adds one RIFF chunk: a four-character id, the size and the body. `id` must have at least four
// characters, since exactly four are copied.
void Append(std::vector<uint8_t>& b, const char* id, const std::vector<uint8_t>& body) {
  size_t at = b.size();
  b.resize(at + 8);
  std::memcpy(&b[at], id, 4);
  Put32(b, at + 4, static_cast<uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  // Chunks start on even offsets, so an odd body gets a pad byte that the size field leaves out. A
  // 3-byte body is stored with size 3 but takes 8 + 3 + 1 = 12 bytes.
  if (body.size() & 1) b.push_back(0);
}

// The defaults describe a valid mono 16-bit file. The tests fill the fields by position, so their
// order matters to every Fmt written as a braced list.
struct Fmt {
  uint16_t format = 1, channels = 1;
  uint32_t rate = 8000;
  uint16_t bits = 16;
  int blockAlign = -1;  // -1: the right value
};

std::vector<uint8_t> FmtBody(const Fmt& f) {
  std::vector<uint8_t> b(16);
  Put16(b, 0, f.format);
  Put16(b, 2, f.channels);
  Put32(b, 4, f.rate);
  // The derived value is the bytes per frame, for example 2 * 16 / 8 = 4 for 16-bit stereo. An
  // explicit blockAlign, including 0, replaces it so that a test can choose the mismatch.
  uint16_t align = f.blockAlign >= 0 ? static_cast<uint16_t>(f.blockAlign) : static_cast<uint16_t>(f.channels * f.bits / 8);
  Put32(b, 8, f.rate * align);
  Put16(b, 12, align);
  Put16(b, 14, f.bits);
  return b;
}

// Builds a whole file in memory: header first, then the chunks in the chosen order, with the total
// size filled in last.
std::vector<uint8_t> Wav(const Fmt& f, const std::vector<uint8_t>& data, bool dataFirst = false) {
  std::vector<uint8_t> b(12);
  std::memcpy(&b[0], "RIFF", 4);
  std::memcpy(&b[8], "WAVE", 4);
  if (dataFirst) Append(b, "data", data);
  Append(b, "LIST", {1, 2, 3});  // an odd-sized chunk to skip, with its pad byte
  Append(b, "fmt ", FmtBody(f));
  if (!dataFirst) Append(b, "data", data);
  // The RIFF size counts everything after its own first 8 bytes, so it is known only once all
  // chunks are in.
  Put32(b, 4, static_cast<uint32_t>(b.size() - 8));
  return b;
}

std::vector<uint8_t> Pcm16(std::initializer_list<int16_t> v) {
  std::vector<uint8_t> b;
  for (int16_t s : v) {
    b.push_back(static_cast<uint8_t>(s));
    // Goes through uint16_t so that a negative sample is shifted as plain bits: -32768 is 0x8000
    // and is stored as 00 80.
    b.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
  }
  return b;
}

TEST(WavDecode, ReadsPcmOfEveryWidthAndFloat) {
  // One result object serves all the decodes below, so each must replace the samples of the one
  // before; the final size check of 1 depends on it.
  PcmData pcm;
  std::string error;
  // 16-bit samples are divided by 32768, so 16384 becomes 0.5 and -32768 exactly -1.
  ASSERT_TRUE(DecodeWav(Wav({}, Pcm16({0, 16384, -32768})), "a.wav", pcm, error)) << error;
  EXPECT_EQ(pcm.sampleRate, 8000);
  ASSERT_EQ(pcm.samples.size(), 3u);
  EXPECT_FLOAT_EQ(pcm.samples[1], 0.5f);
  EXPECT_FLOAT_EQ(pcm.samples[2], -1.0f);

  // 8-bit WAV samples are unsigned with silence at 128: (192 - 128) / 128 = 0.5, and 0 becomes -1.
  ASSERT_TRUE(DecodeWav(Wav({1, 1, 8000, 8}, {128, 192, 0}), "b.wav", pcm, error)) << error;
  EXPECT_FLOAT_EQ(pcm.samples[1], 0.5f);
  EXPECT_FLOAT_EQ(pcm.samples[2], -1.0f);

  // Three bytes per sample, low byte first: 0x400000 / 0x800000 = 0.5, and 0x800000 is the most
  // negative value, -1.
  ASSERT_TRUE(DecodeWav(Wav({1, 1, 8000, 24}, {0x00, 0x00, 0x40, 0x00, 0x00, 0x80}), "c.wav", pcm, error)) << error;
  EXPECT_FLOAT_EQ(pcm.samples[0], 0.5f);
  EXPECT_FLOAT_EQ(pcm.samples[1], -1.0f);

  float f[2] = {0.25f, -0.75f};
  std::vector<uint8_t> fb(8);
  std::memcpy(fb.data(), f, 8);
  // Format 3 is IEEE float, whose values come through unscaled. With two channels, sample 1 is the
  // right channel of the first frame.
  ASSERT_TRUE(DecodeWav(Wav({3, 2, 44100, 32}, fb), "d.wav", pcm, error)) << error;
  EXPECT_EQ(pcm.channels, 2);
  EXPECT_FLOAT_EQ(pcm.samples[1], -0.75f);

  // The data chunk may come before the format.
  ASSERT_TRUE(DecodeWav(Wav({}, Pcm16({100}), true), "e.wav", pcm, error)) << error;
  EXPECT_EQ(pcm.samples.size(), 1u);
}

TEST(WavDecode, ReadsTheExtensibleFormat) {
  std::vector<uint8_t> fmt = FmtBody({});
  // 0xFFFE marks the extensible format, where the real encoding is in a sub-format field further
  // on.
  Put16(fmt, 0, 0xFFFE);
  // The chunk is 16 basic bytes, a 2-byte extension size and the 22-byte extension, 40 in all. The
  // sub-format identifier stays zero apart from its first two bytes, set below, so those alone
  // must be enough to recognise PCM.
  fmt.resize(40, 0);
  Put16(fmt, 16, 22);
  Put16(fmt, 24, 1);  // sub-format: PCM
  std::vector<uint8_t> b(12);
  std::memcpy(&b[0], "RIFF", 4);
  std::memcpy(&b[8], "WAVE", 4);
  Append(b, "fmt ", fmt);
  Append(b, "data", Pcm16({-16384}));
  PcmData pcm;
  std::string error;
  ASSERT_TRUE(DecodeWav(b, "x.wav", pcm, error)) << error;
  EXPECT_FLOAT_EQ(pcm.samples[0], -0.5f);
}

struct BadCase {
  const char* name;
  // A function rather than the bytes, so each file is built when its test runs and not when the
  // cases are registered.
  std::function<std::vector<uint8_t>()> make;
  const char* expected;  // part of the message after "bad.wav: "
};
// Failures name the case, not the bytes of the parameter.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class WavErrors : public ::testing::TestWithParam<BadCase> {};

TEST_P(WavErrors, NameTheFieldAndTheFault) {
  PcmData pcm;
  std::string error;
  EXPECT_FALSE(DecodeWav(GetParam().make(), "bad.wav", pcm, error));
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(error.rfind("bad.wav: ", 0), 0u) << error;
  EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
}

// Each case puts one fault in the file so that the expected message is the one reached. Where the
// derived block align would be a second fault, it is given explicitly: 12 bits would yield 12 / 8
// = 1, so OddBits passes 2. TruncatedData drops 3 bytes while the chunk still declares 8.
INSTANTIATE_TEST_SUITE_P(
    Cases, WavErrors,
    ::testing::Values(
        BadCase{"TooShort", [] { return std::vector<uint8_t>{'R', 'I', 'F', 'F'}; }, "RIFF header: the file has 4 bytes"},
        BadCase{"NotRiff", [] { auto b = Wav({}, Pcm16({1})); std::memcpy(&b[0], "JUNK", 4); return b; },
                "RIFF header: expected 'RIFF' at byte 0, found 'JUNK'"},
        BadCase{"NotWave", [] { auto b = Wav({}, Pcm16({1})); std::memcpy(&b[8], "AVI ", 4); return b; },
                "expected 'WAVE' at byte 8, found 'AVI '"},
        BadCase{"Adpcm", [] { return Wav({2, 1, 8000, 4, 256}, Pcm16({1})); },
                "fmt chunk: audio format 2 (Microsoft ADPCM) is not supported"},
        BadCase{"NoChannels", [] { return Wav({1, 0, 8000, 16, 2}, Pcm16({1})); }, "fmt chunk: channels is 0"},
        BadCase{"Surround", [] { return Wav({1, 6, 8000, 16}, Pcm16({1, 2, 3, 4, 5, 6})); },
                "fmt chunk: 6 channels; only mono and stereo are supported"},
        BadCase{"ZeroRate", [] { return Wav({1, 1, 0, 16}, Pcm16({1})); }, "fmt chunk: sample rate 0 is out of range"},
        BadCase{"OddBits", [] { return Wav({1, 1, 8000, 12, 2}, Pcm16({1})); },
                "fmt chunk: bits per sample 12 is not supported for PCM"},
        BadCase{"FloatBits", [] { return Wav({3, 1, 8000, 16}, Pcm16({1})); },
                "fmt chunk: bits per sample 16 is not supported for float"},
        BadCase{"BlockAlign", [] { return Wav({1, 2, 8000, 16, 2}, Pcm16({1, 2})); },
                "fmt chunk: block align 2 does not match 2 channel(s) of 16 bits (expected 4)"},
        BadCase{"ShortFmt", [] {
                  // Assembled by hand, because Wav() always writes a full 16-byte format chunk.
                  std::vector<uint8_t> b(12);
                  std::memcpy(&b[0], "RIFF", 4);
                  std::memcpy(&b[8], "WAVE", 4);
                  Append(b, "fmt ", std::vector<uint8_t>(10));
                  return b; }, "fmt chunk: size 10 is below the 16 bytes"},
        BadCase{"NoFmt", [] {
                  // Also by hand: Wav() cannot leave out the format chunk.
                  std::vector<uint8_t> b(12);
                  std::memcpy(&b[0], "RIFF", 4);
                  std::memcpy(&b[8], "WAVE", 4);
                  Append(b, "data", Pcm16({1}));
                  return b; }, "fmt chunk: missing"},
        BadCase{"NoData", [] {
                  // The counterpart, with a valid format and no samples after it.
                  std::vector<uint8_t> b(12);
                  std::memcpy(&b[0], "RIFF", 4);
                  std::memcpy(&b[8], "WAVE", 4);
                  Append(b, "fmt ", FmtBody({}));
                  return b; }, "data chunk: missing"},
        BadCase{"PartialFrame", [] { return Wav({1, 2, 8000, 16}, Pcm16({1, 2, 3})); },
                "data chunk: size 6 is not a whole number of 4-byte frames"},
        BadCase{"TruncatedData", [] { auto b = Wav({}, Pcm16({1, 2, 3, 4})); b.resize(b.size() - 3); return b; },
                "data chunk: size 8 at byte"}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return info.param.name; });

class WavFile : public korrin_test::EngineTest {};

TEST_F(WavFile, LoadsAClipNamedAfterTheFile) {
  std::string path = ::testing::TempDir() + "korrin_tone.wav";
  auto bytes = Wav({1, 1, 22050, 16}, Pcm16({0, 1000, 2000, 3000}));
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  AudioClip* clip = AudioClip::LoadWav(path);
  ASSERT_NE(clip, nullptr);
  // The clip takes the last part of the path as its name, extension included.
  EXPECT_EQ(clip->name(), "korrin_tone.wav");
  EXPECT_EQ(clip->frames(), 4u);
  // Length is frames over the file's own rate, 4 / 22050 s, so the rate must come from the header
  // and not from a default.
  EXPECT_DOUBLE_EQ(clip->length(), 4.0 / 22050.0);
  std::remove(path.c_str());
}

TEST_F(WavFile, BadFilesAreLoggedWithTheirPath) {
  LogCapture capture;
  std::string error;
  // A failure is reported twice: through the optional error string and in the log, each with the
  // path.
  EXPECT_EQ(AudioClip::LoadWav("/nonexistent/hit.wav", &error), nullptr);
  EXPECT_EQ(error, "/nonexistent/hit.wav: file: cannot be opened for reading");
  EXPECT_EQ(capture.Count(LogLevel::Error, "/nonexistent/hit.wav: file"), 1);

  std::string path = ::testing::TempDir() + "korrin_bad.wav";
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  const char bad[] = "RIFF\x10\0\0\0WAVEjunkjunk";  // a chunk whose size runs past the end
  // The array holds zero bytes, so its length comes from sizeof, less the terminator; strlen would
  // stop inside the size field. The second "junk" is read as the chunk's size, about 1.8 billion,
  // far beyond the end of the file.
  std::fwrite(bad, 1, sizeof bad - 1, f);
  std::fclose(f);
  EXPECT_EQ(AudioClip::LoadWav(path, &error), nullptr);
  EXPECT_EQ(error.rfind(path + ": junk chunk: size", 0), 0u) << error;
  EXPECT_EQ(capture.Count(LogLevel::Error, path), 1);
  std::remove(path.c_str());
}

TEST_F(WavFile, ClipsCorrectBadShapesAndSayWhich) {
  LogCapture capture;
  // Creation still succeeds with unusable values: 3 channels become 1 and rate 0 becomes 44100,
  // with a separate error logged for each.
  AudioClip* clip = AudioClip::Create("odd", {0.1f, 0.2f, 0.3f}, 3, 0);
  EXPECT_EQ(clip->channels(), 1);
  EXPECT_EQ(clip->sampleRate(), 44100);
  EXPECT_EQ(capture.Count(LogLevel::Error, "AudioClip 'odd': channels 3"), 1);
  EXPECT_EQ(capture.Count(LogLevel::Error, "AudioClip 'odd': sample rate 0"), 1);
  // Three samples over two channels are one and a half frames, which round up to 2.
  AudioClip* stereo = AudioClip::Create("half", {0.1f, 0.2f, 0.3f}, 2, 8000);
  EXPECT_EQ(stereo->frames(), 2u) << "the half frame is kept, padded with silence";
}

}  // namespace
