// The sound player, in a module of its own: Qt Multimedia and the audio libraries behind
// it are loaded on the first sound, not at every start of the program.
//
// Each sound gets an audio output of its own, fed from the file's samples in memory.
// QSoundEffect is not used: it keeps each file in a cache shared by all its players, and a
// file started and stopped many times a second could stay silent there until the program
// ended.
#include <QAudioSink>
#include <QBuffer>
#include <QFile>
#include <QMediaDevices>
#include <QPointer>

#include <cstdint>
#include <cstring>

namespace {

std::uint32_t le(const char* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(p[i]);
    return v;
}

// The samples of a PCM (or floating point) WAV file and their format; false for anything
// else, which then plays nothing.
bool read_wav(const QByteArray& file, QAudioFormat& format, QByteArray& samples) {
    const char* d = file.constData();
    qsizetype n = file.size();
    if (n < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0)
        return false;
    int tag = 0, channels = 0, bits = 0, rate = 0;
    for (qsizetype at = 12; at + 8 <= n;) {
        qsizetype size = le(d + at + 4, 4);
        const char* body = d + at + 8;
        qsizetype avail = std::min<qsizetype>(size, n - at - 8);
        if (std::memcmp(d + at, "fmt ", 4) == 0 && avail >= 16) {
            tag = static_cast<int>(le(body, 2));
            channels = static_cast<int>(le(body + 2, 2));
            rate = static_cast<int>(le(body + 4, 4));
            bits = static_cast<int>(le(body + 14, 2));
            if (tag == 0xfffe && avail >= 26)  // WAVE_FORMAT_EXTENSIBLE: the real tag follows
                tag = static_cast<int>(le(body + 24, 2));
        } else if (std::memcmp(d + at, "data", 4) == 0 && tag != 0) {
            samples = QByteArray(body, avail);
            break;
        }
        at += 8 + size + (size & 1);
    }
    if (samples.isEmpty() || channels < 1 || channels > 8 || rate < 1000 || rate > 384000)
        return false;
    format.setChannelCount(channels);
    format.setSampleRate(rate);
    if (tag == 1 && bits == 8) {
        format.setSampleFormat(QAudioFormat::UInt8);
    } else if (tag == 1 && bits == 16) {
        format.setSampleFormat(QAudioFormat::Int16);
    } else if (tag == 1 && bits == 32) {
        format.setSampleFormat(QAudioFormat::Int32);
    } else if (tag == 3 && bits == 32) {
        format.setSampleFormat(QAudioFormat::Float);
    } else if (tag == 1 && bits == 24) {
        // Widened to 32 bits, which every output takes.
        QByteArray wide;
        wide.reserve(samples.size() / 3 * 4);
        for (qsizetype i = 0; i + 3 <= samples.size(); i += 3) {
            wide.append('\0');
            wide.append(samples.constData() + i, 3);
        }
        samples = wide;
        format.setSampleFormat(QAudioFormat::Int32);
    } else {
        return false;
    }
    return true;
}

// The sound playing now, if any.
QPointer<QAudioSink> current;

void let_go(QAudioSink* sink) {
    if (current == sink)
        current = nullptr;
    sink->deleteLater();
}

}  // namespace

// A new sound stops the one playing and plays in its place, however fast they come; an
// output that fails is let go, and the next sound starts on a new one.
extern "C" __attribute__((visibility("default"))) void pastrel_play_sound(const char* path) {
    if (current) {
        QAudioSink* old = current;
        current = nullptr;
        old->stop();
        old->deleteLater();
    }
    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly))
        return;
    QAudioFormat format;
    QByteArray samples;
    if (!read_wav(file.readAll(), format, samples))
        return;
    QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull() || !device.isFormatSupported(format))
        return;
    auto* sink = new QAudioSink(device, format);
    auto* buffer = new QBuffer(sink);
    buffer->setData(samples);
    buffer->open(QIODevice::ReadOnly);
    QObject::connect(sink, &QAudioSink::stateChanged, sink, [sink](QAudio::State state) {
        if (state == QAudio::IdleState ||
            (state == QAudio::StoppedState && sink->error() != QAudio::NoError)) {
            sink->stop();
            let_go(sink);
        }
    });
    current = sink;
    sink->start(buffer);
    if (sink->error() != QAudio::NoError)
        let_go(sink);
}
