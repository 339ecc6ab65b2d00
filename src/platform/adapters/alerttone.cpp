/*
 * Synthesises the beep in memory. The samples are built first, since two size fields in the header
 * depend on their byte count.
 */
#include "platform/adapters/alerttone.h"

#include <QtEndian>
#include <cmath>
#include <numbers>

namespace {
// Low byte first whatever the host's order, as RIFF needs: 0x0102 goes out as 02 01.
void put16(QByteArray &b, quint16 v)
{
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}
void put32(QByteArray &b, quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}
} // namespace

QByteArray alertToneWave()
{
    // 16-bit mono at 22050 Hz: 880 Hz for 0.2 s with short ramps against clicks.
    constexpr int rate = 22050;
    constexpr int samples = rate / 5;
    constexpr int ramp = rate / 100;
    constexpr double frequency = 880.0;
    constexpr double amplitude = 0.4 * 32767;

    QByteArray pcm;
    pcm.reserve(samples * 2);
    for (int i = 0; i < samples; ++i) {
        double gain = 1.0;
        // With ramp at 220, the gain climbs from 0 at i = 0 to 219/220, and ends on 1/220 at i =
        // 4409.
        if (i < ramp)
            gain = double(i) / ramp;
        else if (i > samples - ramp)
            gain = double(samples - i) / ramp;
        const double v = amplitude * gain * std::sin(2 * std::numbers::pi * frequency * i / rate);
        // Going through qint16 keeps the two's complement bits of negative samples.
        put16(pcm, quint16(qint16(std::lround(v))));
    }

    QByteArray wave;
    wave.append("RIFF");
    // Counts the bytes after this field: 36 + 8820 = 8856.
    put32(wave, quint32(36 + pcm.size()));
    wave.append("WAVEfmt ");
    put32(wave, 16);
    put16(wave, 1); // PCM
    put16(wave, 1); // mono
    put32(wave, rate);
    put32(wave, rate * 2); // bytes per second
    put16(wave, 2);        // block align
    put16(wave, 16);       // bits per sample
    wave.append("data");
    put32(wave, quint32(pcm.size()));
    wave.append(pcm);
    return wave;
}
