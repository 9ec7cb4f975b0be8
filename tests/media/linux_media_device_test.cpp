// The Linux player's media device under the run's own media logic: tracks
// through SDL2_mixer into ALSA's file device, clips decoded by FFmpeg into a
// frame sink, everything handed over on a headless GUI thread.

#include "media/linux/linux_media_device.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "media/linux/clip_playback.h"
#include "media/linux/clip_sound.h"
#include "media/linux/frame_panel.h"
#include "media/linux/sdl_audio.h"
#include "media/run_media.h"
#include "media/media_saver.h"
#include "payload/payload_fixture.h"
#include "platform/headless/headless_gui_thread.h"
#include "support/test_files.h"

namespace lf {
namespace {

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// SDL's ALSA output into ALSA's file device: each opening of the sound
// device writes what it plays to its own file (sound, sound.0001, ...), in
// the device's format (SdlAudio::kRate, 16-bit, SdlAudio::kChannels).
//
// The file device's null output takes data as fast as it comes, so what a
// track plays is written at once, followed by silence until the track is
// closed: only short tracks that are closed at their end play through it.
// Everything else uses SDL's own outputs below, which keep time.
class SoundCapture {
 public:
  SoundCapture() : home_("HOME", Home().string()), driver_("SDL_AUDIODRIVER", "alsa") {
    for (const std::filesystem::path& f : Files()) std::filesystem::remove(f);
  }
  // The files written so far, in the order the device was opened.
  std::vector<std::filesystem::path> Files() const {
    std::vector<std::filesystem::path> files;
    for (int i = 0; std::filesystem::exists(Name(i)); ++i) files.push_back(Name(i));
    return files;
  }

 private:
  // ALSA reads its configuration once per process: one folder serves every
  // test.
  static const std::filesystem::path& Home() {
    static const test::ScratchDir dir;
    static const bool written = [] {
      std::ofstream(dir / ".asoundrc") << "pcm.!default { type file; slave.pcm \"null\"; file \""
                                       << (dir / "sound").string()
                                       << "\"; format \"raw\"; truncate false }\n";
      return true;
    }();
    (void)written;
    return dir.path();
  }
  static std::filesystem::path Name(int i) {
    if (i == 0) return Home() / "sound";
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%04d", i);
    return Home() / ("sound" + std::string(suffix));
  }

  ScopedEnv home_;
  ScopedEnv driver_;
};

// SDL's own output into a file, which keeps time (sound is written as it
// would be heard), in the device's format.
class DiskSound {
 public:
  DiskSound() : driver_("SDL_AUDIODRIVER", "disk"), file_("SDL_DISKAUDIOFILE", (dir_ / "sound").string()) {}
  std::filesystem::path file() const { return dir_ / "sound"; }

 private:
  test::ScratchDir dir_;
  ScopedEnv driver_;
  ScopedEnv file_;
};

// SDL's own output that keeps time and writes nothing.
class QuietSound {
 public:
  QuietSound() : driver_("SDL_AUDIODRIVER", "dummy") {}

 private:
  ScopedEnv driver_;
};

// Sample `i` of a sine tone at `rate` samples a second.
int16_t ToneSample(double frequency, int64_t i, int rate) {
  return static_cast<int16_t>(std::lround(12000 * std::sin(2 * M_PI * frequency * static_cast<double>(i) / rate)));
}

// Feeds an audio encoder (mono, 16-bit, `frame` made by SoundFrame) the
// tone's samples from `at` up to `until`, one frame at a time, calling
// `drain` after each.
void EncodeTone(AVCodecContext* enc, AVFrame* frame, double frequency, int64_t& at, int64_t until,
                const std::function<void()>& drain) {
  for (; at < until; at += enc->frame_size) {
    av_frame_make_writable(frame);
    auto* samples = reinterpret_cast<int16_t*>(frame->data[0]);
    for (int k = 0; k < enc->frame_size; ++k) samples[k] = ToneSample(frequency, at + k, enc->sample_rate);
    frame->pts = at;
    avcodec_send_frame(enc, frame);
    drain();
  }
}

// A frame of the encoder's own size and format.
AVFrame* SoundFrame(const AVCodecContext* enc) {
  AVFrame* frame = av_frame_alloc();
  frame->format = enc->sample_fmt;
  frame->nb_samples = enc->frame_size;
  av_channel_layout_copy(&frame->ch_layout, &enc->ch_layout);
  av_frame_get_buffer(frame, 0);
  return frame;
}

// A 16-bit mono WAV file of a sine tone.
std::vector<uint8_t> ToneWav(double frequency, double seconds, int rate = 22050) {
  const auto samples = static_cast<uint32_t>(seconds * rate);
  std::vector<uint8_t> out;
  const auto put = [&out](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  const auto tag = [&out](const char* t) { out.insert(out.end(), t, t + 4); };
  tag("RIFF");
  put(36 + samples * 2, 4);
  tag("WAVE");
  tag("fmt ");
  put(16, 4);
  put(1, 2);  // PCM
  put(1, 2);  // mono
  put(static_cast<uint32_t>(rate), 4);
  put(static_cast<uint32_t>(rate) * 2, 4);
  put(2, 2);
  put(16, 2);
  tag("data");
  put(samples * 2, 4);
  for (uint32_t i = 0; i < samples; ++i) put(static_cast<uint16_t>(ToneSample(frequency, i, rate)), 2);
  return out;
}

// A 16-bit mono AIFF file of a sine tone at 22050 Hz.
std::vector<uint8_t> ToneAiff(double frequency, double seconds) {
  constexpr int kRate = 22050;
  const auto samples = static_cast<uint32_t>(seconds * kRate);
  std::vector<uint8_t> out;
  const auto put = [&out](uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  const auto tag = [&out](const char* t) { out.insert(out.end(), t, t + 4); };
  tag("FORM");
  put(4 + 26 + 16 + samples * 2, 4);
  tag("AIFF");
  tag("COMM");
  put(18, 4);
  put(1, 2);  // mono
  put(samples, 4);
  put(16, 2);
  // 22050 as an 80-bit extended number: exponent 16383 + 14, mantissa 22050 << 49.
  put(0x400D, 2);
  put(0xAC440000, 4);
  put(0, 4);
  tag("SSND");
  put(8 + samples * 2, 4);
  put(0, 4);
  put(0, 4);
  for (uint32_t i = 0; i < samples; ++i) put(static_cast<uint16_t>(ToneSample(frequency, i, kRate)), 2);
  return out;
}

// A MIDI file of one note, about half a second long.
std::vector<uint8_t> MidiNote() {
  // The header, the track's header with its length (12), then the track.
  return {'M',  'T',  'h', 'd', 0,    0,    0,  6, 0,    0,    0,    1,    0,   96, 'M', 'T', 'r', 'k',
          0,    0,    0,   12,  0x00, 0x90, 60, 100, 0x60, 0x80, 60,   0,    0x00, 0xFF, 0x2F, 0x00};
}

// An MP3 stream of a sine tone: the encoder's frames one after another.
std::vector<uint8_t> Mp3Tone(double frequency, double seconds) {
  std::vector<uint8_t> out;
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MP3);
  if (codec == nullptr) return out;
  AVCodecContext* enc = avcodec_alloc_context3(codec);
  enc->sample_rate = 22050;
  enc->sample_fmt = AV_SAMPLE_FMT_S16P;
  enc->bit_rate = 64000;
  av_channel_layout_default(&enc->ch_layout, 1);
  if (avcodec_open2(enc, codec, nullptr) < 0) {
    avcodec_free_context(&enc);
    return out;
  }
  AVFrame* frame = SoundFrame(enc);
  AVPacket* packet = av_packet_alloc();
  const auto drain = [&] {
    while (avcodec_receive_packet(enc, packet) == 0) {
      out.insert(out.end(), packet->data, packet->data + packet->size);
      av_packet_unref(packet);
    }
  };
  int64_t at = 0;
  EncodeTone(enc, frame, frequency, at, static_cast<int64_t>(seconds * enc->sample_rate), drain);
  avcodec_send_frame(enc, nullptr);
  drain();
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&enc);
  return out;
}

// The tone's frequency in what the sound device wrote: zero crossings of
// the first channel over 0.2 s from where it starts sounding. The file
// device's output does not keep time, so silence of any length comes before
// and after the tone.
double ToneFrequency(const std::filesystem::path& raw) {
  constexpr size_t kFrameBytes = 2 * SdlAudio::kChannels;
  constexpr size_t kWanted = SdlAudio::kRate / 5;
  std::ifstream in(raw, std::ios::binary);
  std::vector<int16_t> left;
  std::vector<char> chunk(kFrameBytes * 4096);
  while (left.size() < kWanted && in) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    const auto got = static_cast<size_t>(in.gcount());
    for (size_t at = 0; at + kFrameBytes <= got && left.size() < kWanted; at += kFrameBytes) {
      const auto sample =
          static_cast<int16_t>(static_cast<uint8_t>(chunk[at]) | (static_cast<uint8_t>(chunk[at + 1]) << 8));
      if (left.empty() && std::abs(sample) < 200) continue;
      left.push_back(sample);
    }
  }
  if (left.size() < kWanted) return 0;
  int crossings = 0;
  for (size_t i = 1; i < left.size(); ++i) crossings += (left[i - 1] < 0) != (left[i] < 0);
  return crossings / 2.0 / (static_cast<double>(left.size()) / SdlAudio::kRate);
}

// Where sound is heard in what SDL's disk output wrote: the first and the
// last sounding moment, in seconds from the device's opening.
std::pair<double, double> SoundingSpan(const std::filesystem::path& raw) {
  const std::vector<uint8_t> bytes = test::ReadFileBytes(raw);
  constexpr size_t kFrameBytes = 2 * SdlAudio::kChannels;
  std::optional<size_t> first;
  size_t last = 0;
  for (size_t at = 0; at + kFrameBytes <= bytes.size(); at += kFrameBytes) {
    if (std::abs(static_cast<int16_t>(bytes[at] | (bytes[at + 1] << 8))) < 200) continue;
    if (!first) first = at / kFrameBytes;
    last = at / kFrameBytes;
  }
  if (!first) return {-1, -1};
  return {static_cast<double>(*first) / SdlAudio::kRate, static_cast<double>(last) / SdlAudio::kRate};
}

// Interleaved samples of a sine tone.
std::vector<int16_t> StereoTone(double frequency, double seconds) {
  std::vector<int16_t> out;
  for (int i = 0; i < static_cast<int>(seconds * SdlAudio::kRate); ++i) {
    out.insert(out.end(), SdlAudio::kChannels, ToneSample(frequency, i, SdlAudio::kRate));
  }
  return out;
}

// The grey level of clip frame `i`, as luma of a limited-range picture.
int FrameLuma(int i) { return 40 + 15 * i; }

// Writes a clip of `frames` solid grey pictures, each lighter than the one
// before, and with a `tone` Hz sine as its sound unless that is 0, with
// FFmpeg's own encoders and muxer.
void WriteClip(const std::filesystem::path& file, const char* muxer, AVCodecID codec_id, int w, int h, int fps,
               int frames, double tone = 0) {
  AVFormatContext* out = nullptr;
  ASSERT_GE(avformat_alloc_output_context2(&out, nullptr, muxer, file.c_str()), 0);
  const AVCodec* codec = avcodec_find_encoder(codec_id);
  ASSERT_NE(codec, nullptr);
  AVStream* stream = avformat_new_stream(out, nullptr);
  AVCodecContext* enc = avcodec_alloc_context3(codec);
  enc->width = w;
  enc->height = h;
  enc->time_base = AVRational{1, fps};
  enc->framerate = AVRational{fps, 1};
  enc->pix_fmt = AV_PIX_FMT_YUV420P;
  enc->bit_rate = 2'000'000;
  enc->gop_size = 5;
  enc->max_b_frames = 0;
  if ((out->oformat->flags & AVFMT_GLOBALHEADER) != 0) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  ASSERT_GE(avcodec_open2(enc, codec, nullptr), 0);
  avcodec_parameters_from_context(stream->codecpar, enc);
  stream->time_base = enc->time_base;
  AVCodecContext* sound = nullptr;
  AVStream* sound_stream = nullptr;
  if (tone > 0) {
    sound_stream = avformat_new_stream(out, nullptr);
    sound = avcodec_alloc_context3(avcodec_find_encoder(AV_CODEC_ID_MP2));
    sound->sample_rate = 44100;
    sound->sample_fmt = AV_SAMPLE_FMT_S16;
    sound->bit_rate = 128000;
    sound->time_base = AVRational{1, 44100};
    av_channel_layout_default(&sound->ch_layout, 1);
    ASSERT_GE(avcodec_open2(sound, sound->codec, nullptr), 0);
    avcodec_parameters_from_context(sound_stream->codecpar, sound);
    sound_stream->time_base = sound->time_base;
  }
  ASSERT_GE(avio_open(&out->pb, file.c_str(), AVIO_FLAG_WRITE), 0);
  ASSERT_GE(avformat_write_header(out, nullptr), 0);
  AVFrame* frame = av_frame_alloc();
  frame->format = enc->pix_fmt;
  frame->width = w;
  frame->height = h;
  av_frame_get_buffer(frame, 0);
  AVPacket* packet = av_packet_alloc();
  const auto drain = [&](AVCodecContext* from, AVStream* to) {
    while (avcodec_receive_packet(from, packet) == 0) {
      av_packet_rescale_ts(packet, from->time_base, to->time_base);
      packet->stream_index = to->index;
      av_interleaved_write_frame(out, packet);
    }
  };
  AVFrame* samples = sound != nullptr ? SoundFrame(sound) : nullptr;
  int64_t sound_at = 0;
  for (int i = 0; i < frames; ++i) {
    av_frame_make_writable(frame);
    for (int y = 0; y < h; ++y) std::fill_n(frame->data[0] + y * frame->linesize[0], w, FrameLuma(i));
    for (int p = 1; p < 3; ++p) {
      for (int y = 0; y < h / 2; ++y) std::fill_n(frame->data[p] + y * frame->linesize[p], w / 2, 128);
    }
    frame->pts = i;
    avcodec_send_frame(enc, frame);
    drain(enc, stream);
    // The sound up to the end of this picture, so the two are interleaved.
    if (sound != nullptr) {
      EncodeTone(sound, samples, tone, sound_at, int64_t{sound->sample_rate} * (i + 1) / fps,
                 [&] { drain(sound, sound_stream); });
    }
  }
  avcodec_send_frame(enc, nullptr);
  drain(enc, stream);
  if (sound != nullptr) {
    avcodec_send_frame(sound, nullptr);
    drain(sound, sound_stream);
    av_frame_free(&samples);
    avcodec_free_context(&sound);
  }
  av_write_trailer(out);
  avio_closep(&out->pb);
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&enc);
  avformat_free_context(out);
}

struct SinkFrame {
  int32_t width;
  int32_t height;
  Rect where;
  int grey;  // the green byte at the frame's centre
  bool on_gui_thread;
};

class RecordingSink final : public ClipFrameSink {
 public:
  explicit RecordingSink(HeadlessGuiThread& gui) : gui_(gui) {}
  void ShowPanel(const Rect& r, bool visible) override { panels.emplace_back(r, visible); }
  void ShowFrame(const Bitmap32& frame, const Rect& where) override {
    const Color32 c = frame.GetPixel(frame.width() / 2, frame.height() / 2);
    frames.push_back({frame.width(), frame.height(), where, static_cast<int>((c >> 8) & 0xFF), gui_.OnGuiThread()});
  }

  std::vector<std::pair<Rect, bool>> panels;
  std::vector<SinkFrame> frames;

 private:
  HeadlessGuiThread& gui_;
};

class RecordingHost final : public MediaHost {
 public:
  bool VideoPlaying() override { return video_playing; }
  void ClipEnded() override {
    ++clip_ends;
    video_playing = false;
  }
  void ShowTaskbar(bool) override {}

  bool video_playing = false;
  int clip_ends = 0;
};

size_t ThreadCount() {
  size_t n = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// A run's media over the Linux device: a saver with the given tracks
// (".wav") and clips (image items 1, 2, ... after one picture), on a
// 1024 x 768 screen, driven on this thread as its GUI thread.
class LinuxMediaRig {
 public:
  struct Item {
    std::string ext;
    std::vector<uint8_t> bytes;
  };

  LinuxMediaRig(const std::vector<Item>& tracks, const std::vector<Item>& clips)
      : saver_(Entries(tracks, "track"), Entries(clips, "clip"), test::MediaSettings{}) {
    media_.emplace(saver_.setup(), device, panel, host, random_);
  }

  RunMedia& media() { return *media_; }
  // Services the GUI thread until `done` holds; false after 10 s.
  bool PumpUntil(const std::function<bool()>& done) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    gui.PumpUntil([&] { return done() || std::chrono::steady_clock::now() > give_up; });
    return done();
  }
  bool TempFolderEmpty() const { return std::filesystem::is_empty(saver_.temp().path()); }
  std::filesystem::path ClipFile(const std::string& ext) const { return saver_.temp().ItemFile("SSIMG", ext); }

  HeadlessGuiThread gui;
  RecordingSink sink{gui};
  FramePanel panel{sink};
  RecordingHost host;
  int notifications = 0;
  bool notified_on_gui_thread = true;
  LinuxMediaDevice device{gui, [this] {
                            ++notifications;
                            notified_on_gui_thread = notified_on_gui_thread && gui.OnGuiThread();
                            media_->MPlayNotify();
                          }};

 private:
  static std::vector<PayloadSpec::Media> Entries(const std::vector<Item>& items, const std::string& label) {
    std::vector<PayloadSpec::Media> out;
    for (size_t i = 0; i < items.size(); ++i) {
      out.push_back(test::MediaEntry(items[i].ext, ItemData::FromBytes(items[i].bytes, label + std::to_string(i))));
    }
    return out;
  }

  test::MediaSaver saver_;
  Random random_{5};
  std::optional<RunMedia> media_;
};

TEST(LinuxMediaDevice, RunMediaPlaysBothTracksInOrderAndHearsEachEndOnTheGuiThread) {
  const SoundCapture capture;
  LinuxMediaRig rig({{".wav", ToneWav(440, 0.3)}, {".wav", ToneWav(1320, 0.3)}}, {});
  rig.media().StartPlaylist();
  ASSERT_TRUE(rig.PumpUntil([&] { return rig.notifications == 2; }));
  EXPECT_TRUE(rig.notified_on_gui_thread);
  EXPECT_TRUE(rig.TempFolderEmpty()) << "each finished track's file goes";

  const std::vector<std::filesystem::path> files = capture.Files();
  ASSERT_EQ(files.size(), 2u) << "the sound device is opened once per track";
  EXPECT_NEAR(ToneFrequency(files[0]), 440, 20);
  EXPECT_NEAR(ToneFrequency(files[1]), 1320, 40);
}

// The music kinds the mixer plays here: each plays to its end, which is
// reported as a successful completion.
TEST(LinuxMediaDevice, WavAiffMidiAndMp3TracksPlayToTheirEnd) {
  const QuietSound sound;
  test::ScratchDir dir;
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> tracks{
      {".wav", ToneWav(440, 0.3)}, {".AIFF", ToneAiff(440, 0.3)}, {".mid", MidiNote()}, {".mp3", Mp3Tone(440, 0.3)}};
  for (const auto& [ext, bytes] : tracks) {
    ASSERT_FALSE(bytes.empty()) << ext;
    LinuxMediaRig rig({}, {});
    rig.device.SetFileName(dir / (std::string("track") + ext));
    test::WriteFileBytes(rig.device.file_name(), bytes);
    rig.device.Open();
    rig.device.Play();
    EXPECT_TRUE(rig.PumpUntil([&] { return rig.notifications == 1; })) << ext;
    EXPECT_EQ(rig.device.notify_value(), NotifyValue::kSuccessful) << ext;
  }
}

// The mixer would play anything it recognises by its content: a track is
// played only as the format its extension names, of those the player plays.
TEST(LinuxMediaDevice, ATrackIsOpenedOnlyAsTheFormatItsExtensionNames) {
  const QuietSound sound;
  test::ScratchDir dir;
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> tracks{
      {".wav", MidiNote()}, {".mp3", ToneWav(440, 0.3)}, {".au", ToneWav(440, 0.3)}, {".wma", ToneWav(440, 0.3)},
      {".aiff", MidiNote()}, {".snd", Mp3Tone(440, 0.3)}};
  for (const auto& [ext, bytes] : tracks) {
    LinuxMediaRig rig({}, {});
    rig.device.SetFileName(dir / (std::string("track") + ext));
    test::WriteFileBytes(rig.device.file_name(), bytes);
    EXPECT_THROW(rig.device.Open(), MediaError) << ext;
  }
}

TEST(LinuxMediaDevice, AClipsOwnSoundPlaysThroughTheSoundDevice) {
  const DiskSound sound;
  LinuxMediaRig rig({}, {});
  rig.device.SetFileName(rig.ClipFile(".avi"));
  WriteClip(rig.device.file_name(), "avi", AV_CODEC_ID_MPEG4, 32, 16, 25, 10, 660);
  rig.device.Open();
  rig.device.Play();
  ASSERT_TRUE(rig.PumpUntil([&] { return rig.notifications == 1; }));
  rig.device.Close();
  EXPECT_NEAR(ToneFrequency(sound.file()), 660, 30);
}

// Sound that comes early waits behind silence; of sound that comes late,
// what is already past is left out.
TEST(ClipSound, KeepsTheSoundToTheClipsClock) {
  const DiskSound disk;
  const std::vector<int16_t> tone = StereoTone(440, 0.4);
  const int frames = static_cast<int>(tone.size() / SdlAudio::kChannels);
  {
    ClipSound sound;
    sound.Start();
    sound.Queue(tone.data(), frames, 0.3);
    std::this_thread::sleep_for(std::chrono::milliseconds(900));
  }
  const auto [early_start, early_end] = SoundingSpan(disk.file());
  EXPECT_NEAR(early_start, 0.3, 0.1);
  EXPECT_NEAR(early_end - early_start, 0.4, 0.05);
  {
    ClipSound sound;
    sound.Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    sound.Queue(tone.data(), frames, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  const auto [late_start, late_end] = SoundingSpan(disk.file());
  EXPECT_NEAR(late_start, 0.2, 0.1);
  EXPECT_NEAR(late_end - late_start, 0.2, 0.05);
}

TEST(ClipSound, PlacesSoundOnTheClipsClockWithinTheQueuesLimit) {
  constexpr int64_t kRate = SdlAudio::kRate;
  const int64_t most = static_cast<int64_t>(ClipSound::kMostQueuedSeconds * kRate);
  const struct {
    const char* what;
    double now, queue_end, seconds;
    int64_t frames;
    SoundPlacement placed;
  } cases[] = {
      {"on time", 1.0, 1.5, 1.5, 4410, {0, 0, 4410}},
      {"early: silence first", 1.0, 1.0, 2.0, 4410, {kRate, 0, 4410}},
      {"late: its past left out", 1.0, 1.0, 0.5, kRate, {0, kRate / 2, kRate / 2}},
      {"wholly past", 2.0, 2.0, 0.5, 4410, {0, 4410, 0}},
      {"too early for silence: as it comes", 0.0, 0.0, 6.0, 4410, {0, 0, 4410}},
      {"beyond the limit: cut", 0.0, 2.5, 2.5, kRate, {0, 0, most - kRate * 5 / 2}},
      {"the queue full: left out", 10.0, 13.0, 13.0, 4410, {0, 0, 0}},
      {"silence up to the limit only", 0.0, 0.0, 4.0, 4410, {most, 0, 0}},
  };
  for (const auto& c : cases) {
    const SoundPlacement p = PlaceSound(c.now, c.queue_end, c.seconds, c.frames);
    EXPECT_EQ(p.silence, c.placed.silence) << c.what;
    EXPECT_EQ(p.skipped, c.placed.skipped) << c.what;
    EXPECT_EQ(p.queued, c.placed.queued) << c.what;
  }
}

// Sound with time stamps that jump ahead, as a damaged or crafted clip's may,
// never fills the device beyond its limit.
TEST(ClipSound, HoldsNoMoreThanItsLimitHoweverTheStampsJump) {
  const QuietSound quiet;
  const std::vector<int16_t> tone = StereoTone(440, 0.2);
  const int frames = static_cast<int>(tone.size() / SdlAudio::kChannels);
  ClipSound sound;
  sound.Start();
  double most = 0;
  for (int i = 0; i < 200; ++i) {
    sound.Queue(tone.data(), frames, i * 4.5);
    most = std::max(most, sound.queued_seconds());
  }
  EXPECT_LE(most, ClipSound::kMostQueuedSeconds + 0.05);
  EXPECT_GT(most, 1.0);
}

TEST(LinuxMediaDevice, WithoutAnAudioDeviceATrackCannotBeOpenedAndThePlaylistStops) {
  const ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
  LinuxMediaRig rig({{".wav", ToneWav(440, 0.2)}, {".wav", ToneWav(880, 0.2)}}, {});
  rig.device.SetFileName(rig.ClipFile(".wav"));
  test::WriteFileBytes(rig.device.file_name(), ToneWav(440, 0.2));
  EXPECT_THROW(rig.device.Open(), MediaError);
  EXPECT_THROW(rig.device.Play(), MediaError) << "nothing is open";

  rig.media().StartPlaylist();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  rig.gui.PumpPending();
  EXPECT_EQ(rig.notifications, 0);
  EXPECT_EQ(rig.media().current_music(), 0);
}

struct ClipCase {
  const char* name;
  const char* ext;
  const char* muxer;
  AVCodecID codec;
};

class LinuxMediaClip : public ::testing::TestWithParam<ClipCase> {};

TEST_P(LinuxMediaClip, FramesReachTheSinkInOrderScaledIntoThePlacedPanelThenTheClipEnds) {
  const ClipCase& c = GetParam();
  test::ScratchDir dir;
  const std::filesystem::path clip = dir / (std::string("clip") + c.ext);
  WriteClip(clip, c.muxer, c.codec, 64, 48, 25, 8);
  LinuxMediaRig rig({}, {{c.ext, test::ReadFileBytes(clip)}});
  rig.media().LoadClip(1);
  const auto start = std::chrono::steady_clock::now();
  rig.media().PlayClip(1, 2);
  rig.host.video_playing = true;
  // Centred, one pixel larger than the clip.
  const Rect panel{480, 360, 545, 409};
  EXPECT_EQ(rig.panel.place(), panel);
  EXPECT_FALSE(rig.panel.enabled());
  ASSERT_TRUE(rig.PumpUntil([&] { return rig.host.clip_ends == 1; }));
  // Paced by the time stamps: eight frames at 25 a second.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  EXPECT_TRUE(rig.notified_on_gui_thread);

  ASSERT_EQ(rig.sink.frames.size(), 8u);
  for (size_t i = 0; i < rig.sink.frames.size(); ++i) {
    const SinkFrame& f = rig.sink.frames[i];
    EXPECT_EQ(f.width, 65);
    EXPECT_EQ(f.height, 49);
    EXPECT_EQ(f.where, panel);
    EXPECT_TRUE(f.on_gui_thread);
    // Limited-range luma to full-range grey.
    const int grey = (FrameLuma(static_cast<int>(i)) - 16) * 255 / 219;
    EXPECT_NEAR(f.grey, grey, 8) << "frame " << i;
  }
  const std::vector<std::pair<Rect, bool>> shown{{panel, true}, {panel, false}};
  EXPECT_EQ(rig.sink.panels, shown);
  EXPECT_FALSE(std::filesystem::exists(rig.ClipFile(c.ext))) << "the clip's file goes at its end";
}

INSTANTIATE_TEST_SUITE_P(Formats, LinuxMediaClip,
                         ::testing::Values(ClipCase{"Avi", ".AVI", "avi", AV_CODEC_ID_MPEG4},
                                           ClipCase{"Mpeg", ".mpg", "mpeg", AV_CODEC_ID_MPEG1VIDEO}),
                         [](const ::testing::TestParamInfo<ClipCase>& param) { return std::string(param.param.name); });

TEST(LinuxMediaDevice, AFileNoLibraryCanPlayIsNotOpenedWithTheLibrarysMessage) {
  const QuietSound sound;
  const std::vector<uint8_t> junk = test::Bytes("this is no media file at all, just some text");
  for (const char* ext : {".wav", ".mp3", ".avi", ".mpeg"}) {
    LinuxMediaRig rig({}, {});
    rig.device.SetFileName(rig.ClipFile(ext));
    test::WriteFileBytes(rig.device.file_name(), junk);
    try {
      rig.device.Open();
      ADD_FAILURE() << ext << " opened";
    } catch (const MediaError& e) {
      EXPECT_GT(std::string(e.what()).size(), std::string("open: ").size()) << ext;
    }
    EXPECT_THROW(rig.device.DisplayRect(), MediaError) << ext;
  }
  // A clip that is really a list of other files is not followed.
  {
    LinuxMediaRig rig({}, {});
    WriteClip(rig.ClipFile(".mpg").parent_path() / "other.avi", "avi", AV_CODEC_ID_MPEG4, 32, 16, 25, 2);
    rig.device.SetFileName(rig.ClipFile(".avi"));
    test::WriteFileBytes(rig.device.file_name(), test::Bytes("ffconcat version 1.0\nfile 'other.avi'\n"));
    EXPECT_THROW(rig.device.Open(), MediaError);
  }
  // The playlist skips it as any track it cannot open: it stops there.
  LinuxMediaRig rig({{".wav", junk}, {".wav", ToneWav(440, 0.2)}}, {});
  rig.media().StartPlaylist();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  rig.gui.PumpPending();
  EXPECT_EQ(rig.notifications, 0);
  EXPECT_EQ(rig.media().current_music(), 0);
}

// One Motion JPEG picture of `w` x `h` pixels, as its encoder makes it.
std::vector<uint8_t> JpegPicture(int w, int h) {
  std::vector<uint8_t> out;
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
  if (codec == nullptr) return out;
  AVCodecContext* enc = avcodec_alloc_context3(codec);
  enc->width = w;
  enc->height = h;
  enc->time_base = AVRational{1, 25};
  enc->pix_fmt = AV_PIX_FMT_YUVJ420P;
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  if (avcodec_open2(enc, codec, nullptr) >= 0) {
    frame->format = enc->pix_fmt;
    frame->width = w;
    frame->height = h;
    av_frame_get_buffer(frame, 0);
    for (int p = 0; p < 3; ++p) {
      for (int y = 0; y < (p == 0 ? h : h / 2); ++y) std::fill_n(frame->data[p] + y * frame->linesize[p], p == 0 ? w : w / 2, 120);
    }
    frame->pts = 0;
    if (avcodec_send_frame(enc, frame) >= 0 && avcodec_receive_packet(enc, packet) >= 0) {
      out.assign(packet->data, packet->data + packet->size);
    }
  }
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&enc);
  return out;
}

// A JPEG picture that claims to be `w` x `h` pixels.
std::vector<uint8_t> WithClaimedSize(std::vector<uint8_t> jpeg, int w, int h) {
  for (size_t i = 0; i + 8 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {  // start of frame: length, precision, height, width
      jpeg[i + 5] = static_cast<uint8_t>(h >> 8);
      jpeg[i + 6] = static_cast<uint8_t>(h);
      jpeg[i + 7] = static_cast<uint8_t>(w >> 8);
      jpeg[i + 8] = static_cast<uint8_t>(w);
      break;
    }
  }
  return jpeg;
}

// An AVI file written packet by packet in the given order: a Motion JPEG
// stream of `w` x `h` at `video_rate` frames a second, and, when `sound`
// has packets, 8-bit mono PCM at 8000 Hz, one second a packet.
struct AviPacket {
  bool sound;
  int64_t pts;
  std::vector<uint8_t> data;
};
void WriteAvi(const std::filesystem::path& file, int w, int h, AVRational video_rate, bool sound,
              const std::vector<AviPacket>& packets) {
  AVFormatContext* out = nullptr;
  ASSERT_GE(avformat_alloc_output_context2(&out, nullptr, "avi", file.c_str()), 0);
  AVStream* video = avformat_new_stream(out, nullptr);
  video->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
  video->codecpar->codec_id = AV_CODEC_ID_MJPEG;
  video->codecpar->width = w;
  video->codecpar->height = h;
  video->time_base = av_inv_q(video_rate);
  video->avg_frame_rate = video_rate;
  AVStream* audio = nullptr;
  if (sound) {
    audio = avformat_new_stream(out, nullptr);
    audio->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
    audio->codecpar->codec_id = AV_CODEC_ID_PCM_U8;
    audio->codecpar->sample_rate = 8000;
    av_channel_layout_default(&audio->codecpar->ch_layout, 1);
    audio->codecpar->bits_per_coded_sample = 8;
    audio->codecpar->block_align = 1;
    audio->codecpar->bit_rate = 64000;
    audio->time_base = AVRational{1, 8000};
  }
  ASSERT_GE(avio_open(&out->pb, file.c_str(), AVIO_FLAG_WRITE), 0);
  ASSERT_GE(avformat_write_header(out, nullptr), 0);
  AVPacket* packet = av_packet_alloc();
  for (const AviPacket& p : packets) {
    av_new_packet(packet, static_cast<int>(p.data.size()));
    std::copy(p.data.begin(), p.data.end(), packet->data);
    AVStream* to = p.sound ? audio : video;
    packet->stream_index = to->index;
    packet->pts = packet->dts = av_rescale_q(p.pts, p.sound ? AVRational{1, 8000} : av_inv_q(video_rate), to->time_base);
    packet->flags |= AV_PKT_FLAG_KEY;
    av_write_frame(out, packet);
    av_packet_unref(packet);
  }
  av_write_trailer(out);
  avio_closep(&out->pb);
  av_packet_free(&packet);
  avformat_free_context(out);
}

// The most this process's resident memory grows beyond what it is now
// while `work` runs, in MiB.
double PeakMemoryGrowthMib(const std::function<void()>& work) {
  const auto read = [](const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::string(field).size())) / 1024;
    }
    return 0.0;
  };
  // The kernel's peak starts again from here.
  std::ofstream("/proc/self/clear_refs") << "5";
  const double before = read("VmRSS:");
  work();
  return read("VmHWM:") - before;
}

// Clips made to hurt: each ends on its own, soon, without taking much memory.
TEST(LinuxMediaDevice, CraftedClipsEndInBoundedTimeAndMemory) {
  const QuietSound sound;
  const std::vector<uint8_t> picture = JpegPicture(64, 48);
  ASSERT_FALSE(picture.empty());
  std::vector<uint8_t> tone(8000);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = (i / 10) % 2 != 0 ? 160 : 96;
  // Half an hour of sound before the first picture: 300 MiB once decoded
  // for the device.
  std::vector<AviPacket> flood;
  for (int64_t second = 0; second < 1800; ++second) flood.push_back({true, second * 8000, tone});
  flood.push_back({false, 0, picture});
  flood.push_back({false, 1, picture});
  flood.push_back({true, 1800 * 8000, tone});

  const struct {
    const char* what;
    AVRational rate;
    bool sound;
    std::vector<AviPacket> packets;
  } cases[] = {
      {"sound flood", {25, 1}, true, flood},
      {"one frame a million seconds", {1, 1000000}, false, {{false, 0, picture}}},
      {"a 16000 x 16000 frame", {25, 1}, false, {{false, 0, WithClaimedSize(picture, 16000, 16000)}}},
  };
  for (const auto& c : cases) {
    test::ScratchDir dir;
    LinuxMediaRig rig({}, {});
    rig.panel.Show(true);
    rig.device.SetFileName(dir / "crafted.avi");
    WriteAvi(rig.device.file_name(), 64, 48, c.rate, c.sound, c.packets);
    const auto start = std::chrono::steady_clock::now();
    bool ended = false;
    const double growth = PeakMemoryGrowthMib([&] {
      try {
        rig.device.Open();
        rig.device.SetDisplay(&rig.panel);
        rig.device.Play();
        ended = rig.PumpUntil([&] { return rig.notifications == 1; });
      } catch (const MediaError&) {
        ended = true;  // not opened at all: as good
      }
    });
    EXPECT_TRUE(ended) << c.what;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8)) << c.what;
    EXPECT_LT(growth, 64) << c.what;
  }
}

// Only the decoders of the clip formats read a clip: an AVI file of
// lossless FFV1 pictures is not a clip the player plays.
TEST(LinuxMediaDevice, AClipOfAnotherCodecIsNotOpened) {
  const QuietSound sound;
  test::ScratchDir dir;
  LinuxMediaRig rig({}, {});
  rig.device.SetFileName(dir / "clip.avi");
  WriteClip(rig.device.file_name(), "avi", AV_CODEC_ID_FFV1, 32, 16, 25, 2);
  EXPECT_THROW(rig.device.Open(), MediaError);
}

TEST(ClipPlayback, AClipEndsAfterItsDeclaredLengthOrAnHour) {
  EXPECT_NEAR(ClipTimeLimit(10), 12, 1e-9);
  EXPECT_EQ(ClipTimeLimit(0), kLongestClipSeconds);
  EXPECT_EQ(ClipTimeLimit(1e9), kLongestClipSeconds);
}

TEST(LinuxMediaDevice, ATrackHasNoPictureAndAClipDrawsOnlyIntoAFramePanel) {
  const QuietSound sound;
  test::ScratchDir dir;
  LinuxMediaRig rig({}, {});
  rig.device.SetFileName(dir / "tone.wav");
  test::WriteFileBytes(rig.device.file_name(), ToneWav(440, 0.2));
  rig.device.Open();
  EXPECT_THROW(rig.device.DisplayRect(), MediaError);
  EXPECT_THROW(rig.device.SetDisplay(&rig.panel), MediaError);
  rig.device.SetDisplay(nullptr);

  class OtherPanel final : public VideoPanel {
   public:
    void Place(const Rect&) override {}
    void Show(bool) override {}
    void Enable(bool) override {}
    Rect ClientRect() const override { return {}; }
    void* native_handle() const override { return nullptr; }
  } other;
  rig.device.SetFileName(dir / "clip.avi");
  WriteClip(rig.device.file_name(), "avi", AV_CODEC_ID_MPEG4, 32, 16, 25, 2);
  rig.device.Open();
  EXPECT_EQ(rig.device.DisplayRect(), (Rect{0, 0, 32, 16}));
  EXPECT_THROW(rig.device.SetDisplay(&other), MediaError);
}

// Closing while a track or a clip plays (also from inside the completion
// handler, which the tests above do) stops it at once and leaves no thread.
TEST(LinuxMediaDevice, CloseDuringPlaybackStopsItAndLeavesNoThreadRunning) {
  const QuietSound sound;
  test::ScratchDir dir;
  const size_t threads = ThreadCount();
  LinuxMediaRig rig({}, {});
  rig.panel.Show(true);

  rig.device.SetFileName(dir / "long.mpg");
  WriteClip(rig.device.file_name(), "mpeg", AV_CODEC_ID_MPEG1VIDEO, 32, 32, 25, 250, 440);
  rig.device.Open();
  rig.device.SetDisplay(&rig.panel);
  rig.device.Play();
  ASSERT_TRUE(rig.PumpUntil([&] { return rig.sink.frames.size() >= 2; }));
  rig.device.Close();
  EXPECT_EQ(rig.device.notify_value(), NotifyValue::kAborted);
  const size_t frames = rig.sink.frames.size();

  rig.device.SetFileName(dir / "long.wav");
  test::WriteFileBytes(rig.device.file_name(), ToneWav(440, 10));
  rig.device.Open();
  rig.device.Play();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  rig.device.Close();
  EXPECT_EQ(ThreadCount(), threads);

  // Nothing of the closed files arrives later.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  rig.gui.PumpPending();
  EXPECT_EQ(rig.sink.frames.size(), frames);
  EXPECT_EQ(rig.notifications, 0);
}

}  // namespace
}  // namespace lf
