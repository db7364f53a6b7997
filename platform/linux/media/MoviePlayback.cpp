#include "platform/linux/media/MoviePlayback.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "engine/core/os/Log.h"

namespace keld::linux_platform {

namespace {

constexpr size_t kIoBufferSize = 16384;

// What a memory open reads from.
struct MovieBytesInput {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;
};

int readMovieBytes(void* opaque, uint8_t* buffer, int size) {
    auto* in = static_cast<MovieBytesInput*>(opaque);
    const size_t left = in->size - in->position;
    if (left == 0) return AVERROR_EOF;
    const size_t n = std::min(left, static_cast<size_t>(size));
    std::memcpy(buffer, in->data + in->position, n);
    in->position += n;
    return static_cast<int>(n);
}

int64_t seekMovieBytes(void* opaque, int64_t offset, int whence) {
    auto* in = static_cast<MovieBytesInput*>(opaque);
    if (whence & AVSEEK_SIZE) return static_cast<int64_t>(in->size);
    int64_t base = 0;
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = static_cast<int64_t>(in->position); break;
    case SEEK_END: base = static_cast<int64_t>(in->size); break;
    default: return -1;
    }
    if (offset > static_cast<int64_t>(in->size) - base || offset < -base) return -1;
    in->position = static_cast<size_t>(base + offset);
    return static_cast<int64_t>(in->position);
}

std::string ffmpegErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof(text));
    return text;
}

bool movieSideFits(int side) { return side > 0 && side <= MoviePlayback::kMaxPictureSide; }

}  // namespace

struct MoviePlayback::State {
    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;
    MovieBytesInput memory;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    int videoStream = -1;
    int audioStream = -1;
    double videoTimeBase = 0.0;
    double startSeconds = 0.0;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int outWidth = 0;
    int outHeight = 0;
    bool flushed = false;
    std::vector<int16_t> soundScratch;

    ~State() {
        sws_freeContext(scaler);
        swr_free(&resampler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        avformat_close_input(&format);
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
    }
};

MoviePlayback::MoviePlayback() = default;

MoviePlayback::~MoviePlayback() { close(); }

bool MoviePlayback::isOpen() const { return s_ != nullptr; }

void MoviePlayback::close() {
    stop();
    s_.reset();
    std::lock_guard<std::mutex> hold(lock_);
    pictures_.clear();
    spare_.clear();
    sound_.clear();
    soundRead_ = 0;
    decodeEnded_ = false;
}

bool MoviePlayback::open(const std::string& path, bool isFile, std::string& error) {
    close();
    if (!isFile && path.rfind("http://", 0) != 0 && path.rfind("https://", 0) != 0) {
        error = "not an http or https address";
        return false;
    }
    s_ = std::make_unique<State>();
    AVDictionary* options = nullptr;
    // A playlist or a container must not lead FFmpeg to other files or hosts
    // than the kind asked for.
    av_dict_set(&options, "protocol_whitelist", isFile ? "file" : "http,https,tls,tcp", 0);
    const int result = avformat_open_input(&s_->format, isFile ? ("file:" + path).c_str() : path.c_str(), nullptr,
                                           &options);
    av_dict_free(&options);
    if (result < 0) {
        error = "cannot open: " + ffmpegErrorText(result);
        s_.reset();
        return false;
    }
    return finishOpen(error);
}

bool MoviePlayback::openBytes(const uint8_t* data, size_t size, std::string& error) {
    close();
    s_ = std::make_unique<State>();
    s_->memory = MovieBytesInput{data, size, 0};
    auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
    s_->io = avio_alloc_context(buffer, kIoBufferSize, 0, &s_->memory, &readMovieBytes, nullptr, &seekMovieBytes);
    if (!s_->io) av_free(buffer);
    s_->format = avformat_alloc_context();
    if (!s_->io || !s_->format) {
        error = "out of memory";
        s_.reset();
        return false;
    }
    s_->format->pb = s_->io;
    s_->format->flags |= AVFMT_FLAG_CUSTOM_IO;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "none", 0);
    const int result = avformat_open_input(&s_->format, nullptr, nullptr, &options);
    av_dict_free(&options);
    if (result < 0) {
        // avformat_open_input freed the context on failure.
        error = "cannot open: " + ffmpegErrorText(result);
        s_.reset();
        return false;
    }
    return finishOpen(error);
}

bool MoviePlayback::finishOpen(std::string& error) {
    State& s = *s_;
    auto fail = [&](const std::string& reason) {
        error = reason;
        s_.reset();
        return false;
    };
    if (avformat_find_stream_info(s.format, nullptr) < 0) return fail("no stream information");
    s.videoStream = av_find_best_stream(s.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (s.videoStream < 0) return fail("no picture stream");
    const AVStream* stream = s.format->streams[s.videoStream];
    if (!movieSideFits(stream->codecpar->width) || !movieSideFits(stream->codecpar->height))
        return fail("picture size " + std::to_string(stream->codecpar->width) + " x " +
                    std::to_string(stream->codecpar->height) + " out of bounds");
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) return fail("no decoder for the pictures");
    s.video = avcodec_alloc_context3(codec);
    if (!s.video || avcodec_parameters_to_context(s.video, stream->codecpar) < 0 ||
        avcodec_open2(s.video, codec, nullptr) < 0)
        return fail("the picture decoder does not open");
    s.videoTimeBase = av_q2d(stream->time_base);
    s.startSeconds = stream->start_time != AV_NOPTS_VALUE ? stream->start_time * s.videoTimeBase : 0.0;

    s.audioStream = av_find_best_stream(s.format, AVMEDIA_TYPE_AUDIO, -1, s.videoStream, nullptr, 0);
    if (s.audioStream >= 0) {
        const AVStream* sound = s.format->streams[s.audioStream];
        const AVCodec* soundCodec = avcodec_find_decoder(sound->codecpar->codec_id);
        s.audio = soundCodec ? avcodec_alloc_context3(soundCodec) : nullptr;
        bool ok = s.audio && avcodec_parameters_to_context(s.audio, sound->codecpar) >= 0 &&
                  avcodec_open2(s.audio, soundCodec, nullptr) >= 0;
        if (ok) {
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            ok = swr_alloc_set_opts2(&s.resampler, &stereo, AV_SAMPLE_FMT_S16, kSoundRate, &s.audio->ch_layout,
                                     s.audio->sample_fmt, s.audio->sample_rate, 0, nullptr) >= 0 &&
                 swr_init(s.resampler) >= 0;
        }
        if (!ok) {
            // The pictures still play, silently.
            logMessage("movie: the sound track cannot be decoded; it plays without sound");
            avcodec_free_context(&s.audio);
            swr_free(&s.resampler);
            s.audioStream = -1;
        }
    }
    s.packet = av_packet_alloc();
    s.frame = av_frame_alloc();
    if (!s.packet || !s.frame) return fail("out of memory");
    return true;
}

void MoviePlayback::setPictureSize(int width, int height) {
    if (!s_) return;
    s_->outWidth = movieSideFits(width) ? width : 0;
    s_->outHeight = movieSideFits(height) ? height : 0;
}

int MoviePlayback::movieWidth() const { return s_ ? s_->video->width : 0; }
int MoviePlayback::movieHeight() const { return s_ ? s_->video->height : 0; }
bool MoviePlayback::hasSound() const { return s_ && s_->audio; }

double MoviePlayback::duration() const {
    if (!s_ || s_->format->duration == AV_NOPTS_VALUE || s_->format->duration <= 0) return 0.0;
    return static_cast<double>(s_->format->duration) / AV_TIME_BASE;
}

bool MoviePlayback::decodeStep() {
    if (!s_) return false;
    const size_t picturesBefore = queuedPictures();
    const size_t soundBefore = queuedSoundFrames();
    // Packets that give nothing (headers, dropped frames) are read on.
    for (int tries = 0; tries < 64; ++tries) {
        if (!decodePacket()) return false;
        if (queuedPictures() != picturesBefore || queuedSoundFrames() != soundBefore) return true;
    }
    return true;
}

bool MoviePlayback::decodePacket() {
    State& s = *s_;
    if (s.flushed) return false;
    const int result = av_read_frame(s.format, s.packet);
    if (result < 0) {
        // The end (or an unreadable rest): what the decoders hold comes out.
        avcodec_send_packet(s.video, nullptr);
        receivePictures();
        if (s.audio) {
            avcodec_send_packet(s.audio, nullptr);
            receiveSound();
        }
        s.flushed = true;
        std::lock_guard<std::mutex> hold(lock_);
        decodeEnded_ = true;
        return false;
    }
    if (s.packet->stream_index == s.videoStream) {
        if (avcodec_send_packet(s.video, s.packet) >= 0) receivePictures();
    } else if (s.packet->stream_index == s.audioStream) {
        if (avcodec_send_packet(s.audio, s.packet) >= 0) receiveSound();
    }
    av_packet_unref(s.packet);
    return true;
}

void MoviePlayback::receivePictures() {
    State& s = *s_;
    while (avcodec_receive_frame(s.video, s.frame) >= 0) {
        AVFrame* f = s.frame;
        // A stream may change size midway; each picture is checked again.
        if (!movieSideFits(f->width) || !movieSideFits(f->height) || f->format < 0) {
            av_frame_unref(f);
            continue;
        }
        const int w = s.outWidth > 0 ? s.outWidth : f->width;
        const int h = s.outHeight > 0 ? s.outHeight : f->height;
        s.scaler = sws_getCachedContext(s.scaler, f->width, f->height, static_cast<AVPixelFormat>(f->format), w, h,
                                        AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!s.scaler) {
            av_frame_unref(f);
            continue;
        }
        MoviePicture picture;
        picture.width = w;
        picture.height = h;
        const int64_t stamp = f->best_effort_timestamp;
        picture.time = stamp != AV_NOPTS_VALUE ? stamp * s.videoTimeBase - s.startSeconds : 0.0;
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (!spare_.empty()) {
                picture.rgba = std::move(spare_.back());
                spare_.pop_back();
            }
        }
        picture.rgba.resize(static_cast<size_t>(w) * h * 4);
        uint8_t* planes[4] = {picture.rgba.data(), nullptr, nullptr, nullptr};
        int strides[4] = {w * 4, 0, 0, 0};
        sws_scale(s.scaler, f->data, f->linesize, 0, f->height, planes, strides);
        av_frame_unref(f);
        std::lock_guard<std::mutex> hold(lock_);
        pictures_.push_back(std::move(picture));
        // One packet may give several pictures: the queue's bound holds anyway.
        while (pictures_.size() > kMaxQueuedPictures) pictures_.pop_front();
    }
}

void MoviePlayback::receiveSound() {
    State& s = *s_;
    while (avcodec_receive_frame(s.audio, s.frame) >= 0) {
        AVFrame* f = s.frame;
        const int room = swr_get_out_samples(s.resampler, f->nb_samples);
        if (room > 0) {
            s.soundScratch.resize(static_cast<size_t>(room) * 2);
            uint8_t* out[1] = {reinterpret_cast<uint8_t*>(s.soundScratch.data())};
            const int got = swr_convert(s.resampler, out, room, const_cast<const uint8_t**>(f->extended_data),
                                        f->nb_samples);
            if (got > 0) {
                std::lock_guard<std::mutex> hold(lock_);
                // What was taken goes before the vector grows.
                if (soundRead_ > 0 && soundRead_ * 2 >= sound_.size()) {
                    sound_.erase(sound_.begin(), sound_.begin() + std::ptrdiff_t(soundRead_));
                    soundRead_ = 0;
                }
                sound_.insert(sound_.end(), s.soundScratch.begin(), s.soundScratch.begin() + size_t(got) * 2);
                // A huge packet must not grow the queue past its bound.
                if (sound_.size() - soundRead_ > kMaxQueuedSoundFrames * 2)
                    soundRead_ = sound_.size() - kMaxQueuedSoundFrames * 2;
            }
        }
        av_frame_unref(f);
    }
}

bool MoviePlayback::hasRoom() const {
    return pictures_.size() < kMaxQueuedPictures && (sound_.size() - soundRead_) / 2 < kMaxQueuedSoundFrames;
}

void MoviePlayback::start() {
    if (!s_ || worker_.joinable()) return;
    stopping_ = false;
    worker_ = std::thread([this] { workerBody(); });
}

void MoviePlayback::stop() {
    if (!worker_.joinable()) return;
    {
        std::lock_guard<std::mutex> hold(lock_);
        stopping_ = true;
    }
    room_.notify_all();
    worker_.join();
}

void MoviePlayback::workerBody() {
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(lock_);
            room_.wait(hold, [this] { return stopping_ || hasRoom(); });
            if (stopping_) return;
        }
        if (!decodePacket()) return;
    }
}

bool MoviePlayback::takePicture(double seconds, MoviePicture& out) {
    bool taken = false;
    {
        std::lock_guard<std::mutex> hold(lock_);
        while (!pictures_.empty() && pictures_.front().time <= seconds) {
            // The caller's last picture's buffer serves again.
            if (!out.rgba.empty() && spare_.size() < kMaxQueuedPictures) spare_.push_back(std::move(out.rgba));
            out = std::move(pictures_.front());
            pictures_.pop_front();
            taken = true;
        }
    }
    if (taken) room_.notify_all();
    return taken;
}

size_t MoviePlayback::takeSound(int16_t* out, size_t frames) {
    size_t n = 0;
    {
        std::lock_guard<std::mutex> hold(lock_);
        n = std::min(frames, (sound_.size() - soundRead_) / 2);
        std::copy_n(sound_.data() + soundRead_, n * 2, out);
        soundRead_ += n * 2;
        if (soundRead_ == sound_.size()) {
            sound_.clear();
            soundRead_ = 0;
        }
    }
    if (n > 0) room_.notify_all();
    return n;
}

size_t MoviePlayback::queuedPictures() const {
    std::lock_guard<std::mutex> hold(lock_);
    return pictures_.size();
}

size_t MoviePlayback::queuedSoundFrames() const {
    std::lock_guard<std::mutex> hold(lock_);
    return (sound_.size() - soundRead_) / 2;
}

bool MoviePlayback::decoderIdle() const {
    std::lock_guard<std::mutex> hold(lock_);
    return decodeEnded_ || !hasRoom();
}

bool MoviePlayback::ended() const {
    std::lock_guard<std::mutex> hold(lock_);
    return decodeEnded_ && pictures_.empty();
}

}  // namespace keld::linux_platform
