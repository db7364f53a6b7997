#pragma once
// A small movie made with libavcodec for the movie tests and benchmarks:
// MPEG-4 pictures (red for the first half, blue for the second) and a sine
// tone in 16-bit PCM, in a Matroska file.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

namespace keld::testing {

struct TestMovieShape {
    int width = 64;
    int height = 48;
    int framesPerSecond = 10;
    double seconds = 1.0;
    double toneHz = 440.0;
    int soundRate = 44100;
    bool withSound = true;
    bool withPictures = true;
};

namespace detail {

inline bool writeMovieFrames(AVFormatContext* out, AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
    if (avcodec_send_frame(codec, frame) < 0) return false;
    AVPacket* packet = av_packet_alloc();
    bool ok = true;
    while (avcodec_receive_packet(codec, packet) >= 0) {
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        if (av_interleaved_write_frame(out, packet) < 0) ok = false;
    }
    av_packet_free(&packet);
    return ok;
}

}  // namespace detail

// Writes the movie to `path`; false when anything fails.
inline bool writeTestMovie(const std::string& path, const TestMovieShape& shape = {}) {
    AVFormatContext* out = nullptr;
    if (avformat_alloc_output_context2(&out, nullptr, "matroska", path.c_str()) < 0) return false;
    const AVCodec* videoCodec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    AVStream* videoStream = nullptr;
    AVCodecContext* video = nullptr;
    bool ok = true;
    if (shape.withPictures) {
        videoStream = avformat_new_stream(out, nullptr);
        video = avcodec_alloc_context3(videoCodec);
        video->width = shape.width;
        video->height = shape.height;
        video->pix_fmt = AV_PIX_FMT_YUV420P;
        video->time_base = AVRational{1, shape.framesPerSecond};
        video->framerate = AVRational{shape.framesPerSecond, 1};
        video->gop_size = 1;
        video->bit_rate = 400000;
        if (out->oformat->flags & AVFMT_GLOBALHEADER) video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        ok = avcodec_open2(video, videoCodec, nullptr) >= 0 &&
             avcodec_parameters_from_context(videoStream->codecpar, video) >= 0;
        videoStream->time_base = video->time_base;
    }

    AVCodecContext* audio = nullptr;
    AVStream* audioStream = nullptr;
    if (ok && shape.withSound) {
        const AVCodec* audioCodec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
        audioStream = avformat_new_stream(out, nullptr);
        audio = avcodec_alloc_context3(audioCodec);
        audio->sample_fmt = AV_SAMPLE_FMT_S16;
        audio->sample_rate = shape.soundRate;
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        av_channel_layout_copy(&audio->ch_layout, &mono);
        audio->time_base = AVRational{1, shape.soundRate};
        ok = avcodec_open2(audio, audioCodec, nullptr) >= 0 &&
             avcodec_parameters_from_context(audioStream->codecpar, audio) >= 0;
        audioStream->time_base = audio->time_base;
    }
    ok = ok && avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(out, nullptr) >= 0;

    AVFrame* frame = av_frame_alloc();
    const int pictures = video ? static_cast<int>(std::lround(shape.seconds * shape.framesPerSecond)) : 0;
    for (int i = 0; ok && i < pictures; ++i) {
        frame->format = video->pix_fmt;
        frame->width = video->width;
        frame->height = video->height;
        ok = av_frame_get_buffer(frame, 0) >= 0;
        if (!ok) break;
        // Red (255, 0, 0) then blue (0, 0, 255) in BT.601 limited range.
        const bool red = i < pictures / 2;
        const uint8_t y = red ? 81 : 41, u = red ? 90 : 240, v = red ? 240 : 110;
        for (int row = 0; row < frame->height; ++row)
            std::fill_n(frame->data[0] + row * frame->linesize[0], frame->width, y);
        for (int row = 0; row < frame->height / 2; ++row) {
            std::fill_n(frame->data[1] + row * frame->linesize[1], frame->width / 2, u);
            std::fill_n(frame->data[2] + row * frame->linesize[2], frame->width / 2, v);
        }
        frame->pts = i;
        ok = detail::writeMovieFrames(out, video, videoStream, frame);
        av_frame_unref(frame);
    }
    if (ok && video) ok = detail::writeMovieFrames(out, video, videoStream, nullptr);

    if (ok && audio) {
        const int total = static_cast<int>(shape.seconds * shape.soundRate);
        const int block = 1024;
        for (int first = 0; ok && first < total; first += block) {
            frame->format = audio->sample_fmt;
            frame->sample_rate = audio->sample_rate;
            av_channel_layout_copy(&frame->ch_layout, &audio->ch_layout);
            frame->nb_samples = std::min(block, total - first);
            ok = av_frame_get_buffer(frame, 0) >= 0;
            if (!ok) break;
            auto* samples = reinterpret_cast<int16_t*>(frame->data[0]);
            for (int i = 0; i < frame->nb_samples; ++i)
                samples[i] = static_cast<int16_t>(
                    12000.0 * std::sin(2.0 * M_PI * shape.toneHz * (first + i) / shape.soundRate));
            frame->pts = first;
            ok = detail::writeMovieFrames(out, audio, audioStream, frame);
            av_frame_unref(frame);
        }
        if (ok) ok = detail::writeMovieFrames(out, audio, audioStream, nullptr);
    }
    if (ok) ok = av_write_trailer(out) >= 0;
    av_frame_free(&frame);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    if (out->pb) avio_closep(&out->pb);
    avformat_free_context(out);
    return ok;
}

}  // namespace keld::testing
