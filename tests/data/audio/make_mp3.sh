#!/bin/sh
# Makes the mp3 fixtures of the audio tests. Run once by hand from this folder; the
# mp3 files it writes are committed, so the tests need no encoder.
#
#   tone-mono-44k.mp3    1.0 s, 44100 Hz, mono: a 440 Hz tone whose loudness rises
#                        and falls, so that every part of the clip differs
#   tone-stereo-22k.mp3  0.5 s, 22050 Hz, stereo: 300 Hz on the left, 700 Hz on the
#                        right
#
# Needs perl (for the source wav files) and lame.
set -eu
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# wav RATE CHANNELS SECONDS FREQ_LEFT FREQ_RIGHT OUT: 16-bit PCM tones.
wav() {
  perl -e '
    use strict;
    my ($rate, $channels, $seconds, $fl, $fr, $out) = @ARGV;
    my $frames = int($rate * $seconds);
    my $pi = 4 * atan2(1, 1);
    my $data = "";
    for my $i (0 .. $frames - 1) {
      my $t = $i / $rate;
      my $env = 0.2 + 0.6 * sin($pi * $i / $frames);
      $data .= pack("s<", int(32767 * $env * sin(2 * $pi * $fl * $t)));
      $data .= pack("s<", int(32767 * $env * sin(2 * $pi * $fr * $t))) if $channels == 2;
    }
    my $align = 2 * $channels;
    open(my $fh, ">:raw", $out) or die "$out: $!";
    print $fh "RIFF", pack("V", 36 + length $data), "WAVE";
    print $fh "fmt ", pack("V v v V V v v", 16, 1, $channels, $rate, $rate * $align, $align, 16);
    print $fh "data", pack("V", length $data), $data;
    close $fh;
  ' "$@"
}

wav 44100 1 1.0 440 440 "$tmp/mono.wav"
wav 22050 2 0.5 300 700 "$tmp/stereo.wav"

lame --quiet -b 64 -m m "$tmp/mono.wav" tone-mono-44k.mp3
lame --quiet -b 48 -m s "$tmp/stereo.wav" tone-stereo-22k.mp3
