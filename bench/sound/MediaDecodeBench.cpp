// The player's own songs decoded as the song player reads them (the bundle's
// 8 s Ogg loop through SongDecoder); "audio_x_realtime" is seconds of music
// decoded per second, aimed at 20 or more.
//
// Decoding the test movie (64 x 48, 10 pictures a second, one second, a
// 440 Hz tone) with its pictures scaled to 640 x 360 RGBA: through
// MoviePlayback, against FFmpeg's own demux, decode, scale and resample loop
// doing the same work.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <unistd.h>

#include "platform/linux/media/MoviePlayback.h"
#include "platform/linux/media/SongDecoder.h"
#include "tests/support/TestMovie.h"

namespace {

using keld::linux_platform::MoviePicture;
using keld::linux_platform::MoviePlayback;

constexpr int kBenchWidth = 640;
constexpr int kBenchHeight = 360;

// One movie a process (two run side by side), removed when the process ends.
struct BenchMovie {
    std::string path;
    BenchMovie() {
        path = (std::filesystem::temp_directory_path() / ("keld_bench_movie_" + std::to_string(::getpid()) + ".mkv"))
                   .string();
        keld::testing::writeTestMovie(path);
    }
    ~BenchMovie() {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
};

const std::string& benchMovie() {
    static const BenchMovie movie;
    return movie.path;
}

void BM_MovieDecode_Keld(benchmark::State& state) {
    int64_t pictures = 0;
    std::vector<int16_t> sound(4096 * 2);
    for (auto _ : state) {
        MoviePlayback playback;
        std::string error;
        if (!playback.open(benchMovie(), true, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        playback.setPictureSize(kBenchWidth, kBenchHeight);
        bool more = true;
        // Kept, as the player keeps its picture: its buffer serves again.
        MoviePicture picture;
        while (more) {
            more = playback.decodeStep();
            if (playback.takePicture(1e9, picture)) {
                ++pictures;
                benchmark::DoNotOptimize(picture.rgba.data());
            }
            while (playback.takeSound(sound.data(), 4096) > 0) {
            }
        }
    }
    state.counters["pictures"] = benchmark::Counter(double(pictures), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MovieDecode_Keld)->Unit(benchmark::kMillisecond);

// Peer: the same file through FFmpeg's calls alone.
void BM_MovieDecode_Ffmpeg(benchmark::State& state) {
    int64_t pictures = 0;
    for (auto _ : state) {
        AVFormatContext* format = nullptr;
        if (avformat_open_input(&format, benchMovie().c_str(), nullptr, nullptr) < 0 ||
            avformat_find_stream_info(format, nullptr) < 0) {
            state.SkipWithError("the movie does not open");
            return;
        }
        const int videoIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        const int audioIndex = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, videoIndex, nullptr, 0);
        auto openCodec = [&](int index) {
            const AVCodecParameters* parameters = format->streams[index]->codecpar;
            AVCodecContext* codec = avcodec_alloc_context3(avcodec_find_decoder(parameters->codec_id));
            avcodec_parameters_to_context(codec, parameters);
            avcodec_open2(codec, nullptr, nullptr);
            return codec;
        };
        AVCodecContext* video = openCodec(videoIndex);
        AVCodecContext* audio = openCodec(audioIndex);
        SwrContext* resampler = nullptr;
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, 44100, &audio->ch_layout, audio->sample_fmt,
                            audio->sample_rate, 0, nullptr);
        swr_init(resampler);
        SwsContext* scaler = nullptr;
        std::vector<uint8_t> rgba(size_t(kBenchWidth) * kBenchHeight * 4);
        std::vector<int16_t> sound(8192 * 2);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        auto drain = [&](AVCodecContext* codec) {
            while (avcodec_receive_frame(codec, frame) >= 0) {
                if (codec == video) {
                    scaler = sws_getCachedContext(scaler, frame->width, frame->height, AVPixelFormat(frame->format),
                                                  kBenchWidth, kBenchHeight, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr,
                                                  nullptr, nullptr);
                    uint8_t* planes[4] = {rgba.data(), nullptr, nullptr, nullptr};
                    int strides[4] = {kBenchWidth * 4, 0, 0, 0};
                    sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
                    benchmark::DoNotOptimize(rgba.data());
                    ++pictures;
                } else {
                    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(sound.data())};
                    swr_convert(resampler, out, 8192, const_cast<const uint8_t**>(frame->extended_data),
                                frame->nb_samples);
                }
                av_frame_unref(frame);
            }
        };
        while (av_read_frame(format, packet) >= 0) {
            AVCodecContext* codec = packet->stream_index == videoIndex ? video
                                    : packet->stream_index == audioIndex ? audio
                                                                         : nullptr;
            if (codec && avcodec_send_packet(codec, packet) >= 0) drain(codec);
            av_packet_unref(packet);
        }
        for (AVCodecContext* codec : {video, audio}) {
            avcodec_send_packet(codec, nullptr);
            drain(codec);
        }
        av_frame_free(&frame);
        av_packet_free(&packet);
        sws_freeContext(scaler);
        swr_free(&resampler);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        avformat_close_input(&format);
    }
    state.counters["pictures"] = benchmark::Counter(double(pictures), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MovieDecode_Ffmpeg)->Unit(benchmark::kMillisecond);

void BM_MusicDecode_Keld(benchmark::State& state) {
    const std::string path = std::string(KELD_TEST_BUNDLE_DIR) + "music_loop.ogg";
    std::vector<int16_t> block(16384 * 2);
    double seconds = 0.0;
    for (auto _ : state) {
        keld::linux_platform::SongDecoder decoder;
        std::string error;
        if (!decoder.open(path, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        int64_t frames = 0;
        while (const size_t n = decoder.read(block.data(), 16384)) frames += int64_t(n);
        benchmark::DoNotOptimize(block.data());
        seconds = double(frames) / decoder.sampleRate();
    }
    state.counters["audio_x_realtime"] =
        benchmark::Counter(seconds * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MusicDecode_Keld)->Unit(benchmark::kMillisecond);

}  // namespace
