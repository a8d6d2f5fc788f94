#include "audio_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iomanip>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "ogg_pages.h"

namespace example {
namespace {

// An ID3v2 tag: 10 bytes of header, the size of the rest in 7-bit bytes, and a footer if a flag
// says.
constexpr std::size_t kId3HeaderBytes = 10;
constexpr unsigned kId3FooterFlag = 0x10;

// "RIFF", the size of the rest, and "WAVE".
constexpr std::size_t kRiffHeaderBytes = 12;

// What a figure of seconds may need to tell two lengths apart: a sample lasts 1 µs at 1 MHz.
constexpr int kMostDecimals = 6;

// SoX reads WAV, FLAC and Ogg Vorbis; opusdec and mpg123 Opus and MP3. Of Ogg FLAC, flac reads
// only a first stream that is FLAC, and only the first link of a chain: FFmpeg reads it all.
constexpr Conversions kBySox{"sox -R IN -r 44100 OUT.wav", "sox -R IN -c 2 OUT.wav",
                             "sox -R IN -c 2 -r 44100 OUT.wav"};
constexpr Conversions kByOpusdec{"opusdec --rate 44100 IN OUT.wav",
                                 "opusdec --force-stereo IN OUT.wav",
                                 "opusdec --force-stereo --rate 44100 IN OUT.wav"};
// MPEG audio has at most two channels.
constexpr Conversions kByMpg123{"mpg123 -r 44100 -w OUT.wav IN", "mpg123 -w OUT.wav IN",
                                "mpg123 -r 44100 -w OUT.wav IN"};

const Conversions& conversionsOf(const OggCodec& codec) {
    if (codec.open == openOpus) {
        return kByOpusdec;
    }
    return codec.open == openOggFlac ? kByFfmpeg : kBySox;
}

// Tags that any format may carry in front, which say nothing of the audio. Whether there was one,
// or the start of one.
bool skipId3(Input& input) {
    bool tagged = false;
    for (auto header = input.peek(kId3HeaderBytes); begins(header, "ID3");
         header = input.peek(kId3HeaderBytes)) {
        tagged = true;
        if (header.size() < kId3HeaderBytes) {
            input.skip(header.size());
            break;
        }
        std::size_t size = 0;
        for (const unsigned char byte : header.last(4)) {
            size = size << 7 | (byte & 0x7fU);
        }
        const bool footer = (header[5] & kId3FooterFlag) != 0;
        const std::size_t unsized = size == 0 && !footer ? unsizedId3Bytes(input) : 0;
        input.skip(unsized > 0 ? unsized : kId3HeaderBytes + size + (footer ? kId3HeaderBytes : 0));
    }
    return tagged;
}

}  // namespace

AudioFile::AudioFile(const std::string& path)
    : name_(path == "-" ? "standard input" : path),
      bytes_(path == "-" ? nullptr : std::fopen(path.c_str(), "rb"), std::fclose) {
    if (path != "-" && bytes_ == nullptr) {
        throw std::runtime_error("Cannot open " + name_ + ": " + std::strerror(errno) + ".");
    }
    const int descriptor = bytes_ != nullptr ? fileno(bytes_.get()) : STDIN_FILENO;
    struct stat status {};
    if (fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode)) {
        throw std::runtime_error(name_ + " is a directory; give zpdsp one of the files in it.");
    }
    input_ = std::make_unique<Input>(descriptor);
    // Standard input may have been closed.
    if (input_->peek(1).empty()) {
        failIfUnreadable();
        throw std::runtime_error(name_ + " is empty.");
    }
    decoder_ = openDecoder();
}

// An input that begins as a format does, and ends before its decoder has read all the headers that
// it needs, is cut there.
std::unique_ptr<Decoder> AudioFile::openDecoder() {
    // A tag in front, or an Ogg page or an MPEG audio frame that ends before its end, is the start
    // of audio that was cut.
    const bool tagged = skipId3(*input_);
    const auto head = input_->peek(kRiffHeaderBytes);
    std::unique_ptr<Decoder> decoder;
    bool known = true;
    bool cut = tagged && head.empty();
    conversions_ = &kBySox;
    try {
        if (begins(head, "RIFF")) {
            known = head.size() == kRiffHeaderBytes && begins(head.subspan(8), "WAVE");
            decoder = openWave(*input_);
        } else if (begins(head, "fLaC")) {
            decoder = openFlac(*input_);
        } else if (begins(head, "OggS")) {
            const OggCodec* codec = oggCodecAhead(*input_);
            known = codec != nullptr;
            cut = !known && oggPageAt(*input_, 0).empty();
            conversions_ = known ? &conversionsOf(*codec) : conversions_;
            decoder = known ? codec->open(*input_) : nullptr;
        } else if (beginsContainer(*input_)) {
            known = false;
        } else {
            // MPEG audio has no magic, and may begin inside a frame: its decoder looks for one.
            known = false;
            conversions_ = &kByMpg123;
            cut = cut || endsInsideFirstFrame(*input_);
            decoder = openMp3(*input_);
        }
    } catch (const Unsupported& format) {
        throw std::runtime_error(name_ + " " + format.what());
    }
    if (decoder != nullptr) {
        return decoder;
    }
    failIfUnreadable();
    if (cut || (known && input_->peek(1).empty())) {
        throw std::runtime_error(name_ + " is damaged: read 0.0 s.");
    }
    throw std::runtime_error("Cannot read " + name_ +
                             " as WAV, FLAC, Ogg FLAC, Ogg Vorbis, Ogg Opus or MP3 audio; convert "
                             "it with: " +
                             std::string(kByFfmpegToWav));
}

// As many frames as asked for, however the decoder gives them, so that the module is given the
// same writes from every format and every source.
std::span<const std::int16_t> AudioFile::read(std::size_t frames) {
    samples_.resize(frames * channels());
    std::size_t got = 0;
    for (std::size_t more = 1; more > 0 && got < frames; got += more) {
        more = decoder_->read(std::span(samples_).subspan(got * channels()));
        framesRead_ += static_cast<std::int64_t>(more);
        checkRead(more == 0);
    }
    return std::span(samples_).first(got * channels());
}

void AudioFile::checkRead(bool atEnd) const {
    if (atEnd) {
        failIfUnreadable();
    }
    switch (decoder_->failure()) {
        case Failure::none: break;
        case Failure::damage: failDamaged();
        case Failure::formatChange:
            failChanged("goes on at another rate or with other channels", "of one kind");
        case Failure::codecChange: failChanged("changes codec", "in one codec");
        case Failure::severalStreams:
            throw std::runtime_error(name_ +
                                     " holds several audio streams at once, and zpdsp analyses "
                                     "one stream only.");
        case Failure::runsOn: failRunsOn();
    }
    if (const auto declared = decoder_->declaredFrames();
        atEnd && declared.has_value() && framesRead_ < *declared) {
        failDamaged();
    }
}

void AudioFile::failIfUnreadable() const {
    if (input_->failed()) {
        throw std::runtime_error("Cannot read " + name_ + ": " + std::strerror(input_->error()) +
                                 ".");
    }
}

// Where a chain goes on in a way that zpdsp doesn't analyse, after the part that it read.
void AudioFile::failChanged(std::string_view change, std::string_view only) const {
    std::ostringstream sentence;
    sentence << std::fixed << std::setprecision(1) << name_ << ' ' << change << " after "
             << secondsRead() << " s, and zpdsp analyses a stream " << only << " only.";
    throw std::runtime_error(sentence.str());
}

// Where a WAV's audio goes on past the size that its header states. Above 4 GiB the sizes wrap,
// which the size of a file tells, and a pipe doesn't.
void AudioFile::failRunsOn() const {
    std::ostringstream sentence;
    sentence << std::fixed << std::setprecision(1) << name_ << " goes on past the " << secondsRead()
             << " s that its WAV header gives, ";
    if (input_->size()) {
        sentence << "with bytes that begin no chunk.";
    } else {
        sentence << "as a WAV above 4 GiB does, whose sizes wrap; give zpdsp the file by name.";
    }
    throw std::runtime_error(sentence.str());
}

// With as many decimals as tell what was read from what should have been.
void AudioFile::failDamaged() const {
    const auto declared = decoder_->declaredFrames();
    int decimals = 1;
    const auto figure = [&](std::int64_t frames) {
        std::ostringstream text;
        text << std::fixed << std::setprecision(decimals) << seconds(frames);
        return text.str();
    };
    // All that was declared may have come, and be wrong.
    const bool cut = declared.has_value() && framesRead_ < *declared;
    while (cut && decimals < kMostDecimals && figure(framesRead_) == figure(*declared)) {
        ++decimals;
    }
    std::string sentence = name_ + " is damaged: read " + figure(framesRead_) + " s";
    if (cut) {
        sentence += " of " + figure(*declared) + " s";
    }
    throw std::runtime_error(sentence + ".");
}

}  // namespace example
