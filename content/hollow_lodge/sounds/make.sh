#!/usr/bin/env bash
# The game's sound recipes. `make.sh NAME OUT.wav` writes one sound, made from nothing but
# sox's own generators and effects. The build runs it once per sound (content/CMakeLists.txt).
#
#   click      buttons and the menu ("Clk_snd")
#   tock       a puzzle piece picked ("clk_snd")
#   slide      a puzzle move ("move_btn_snd")
#   wrong      a refused move ("wrong_clk_snd")
#   door       a door, a lid or a board opening ("Dooropen_snd")
#   pickup     an object taken ("objtake_snd")
#   place      a piece set into a slot ("Objhit_snd")
#   remove     an object leaving the inventory ("iobj_remove_snd")
#   steps      turning to another view ("Bgmove_snd")
#   fanfare    the end of the game and the completion screen after it ("Gameover_snd")
#   music      the calm loop under the whole game ("Bg_snd")
set -euo pipefail

name=${1:?usage: make.sh NAME OUT.wav}
out=${2:?usage: make.sh NAME OUT.wav}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

rate=44100
mono=(-r "$rate" -c 1 -b 16)

# tone FILE SECONDS WAVE NOTE [EFFECTS...]: one note; NOTE is a frequency or %semitones from A4.
tone() {
  local file=$1 secs=$2 wave=$3 note=$4
  shift 4
  sox -n "${mono[@]}" "$file" synth "$secs" "$wave" "$note" "$@"
}

# noise FILE SECONDS COLOUR [EFFECTS...]
noise() {
  local file=$1 secs=$2 colour=$3
  shift 3
  sox -n "${mono[@]}" "$file" synth "$secs" "$colour" "$@"
}

# silence FILE SECONDS
silence() {
  sox -n "${mono[@]}" "$1" trim 0 "$2"
}

case "$name" in
  click)
    noise "$tmp/a.wav" 0.035 pinknoise highpass 1200 fade 0 0.035 0.03 gain -6
    tone "$tmp/b.wav" 0.06 sine 1400 fade 0 0.06 0.055 gain -10
    sox -m "$tmp/a.wav" "$tmp/b.wav" "$out" norm -3
    ;;
  tock)
    tone "$tmp/a.wav" 0.11 sine 540 fade 0 0.11 0.1 gain -4
    noise "$tmp/b.wav" 0.02 brownnoise lowpass 2000 fade 0 0.02 0.018 gain -8
    sox -m "$tmp/a.wav" "$tmp/b.wav" "$out" norm -4
    ;;
  slide)
    noise "$tmp/a.wav" 0.3 brownnoise bandpass 700 400 tremolo 30 40 fade 0.05 0.3 0.12
    sox "$tmp/a.wav" "$out" norm -6
    ;;
  wrong)
    tone "$tmp/a.wav" 0.12 square 150 lowpass 900 fade 0 0.12 0.03
    silence "$tmp/b.wav" 0.05
    tone "$tmp/c.wav" 0.2 square 112 lowpass 800 fade 0 0.2 0.08
    sox "$tmp/a.wav" "$tmp/b.wav" "$tmp/c.wav" "$out" norm -10
    ;;
  door)
    # a creak: a slow, wavering saw sweep through a narrow band, then the latch's knock
    tone "$tmp/a.wav" 0.8 sawtooth 260:170 bandpass 900 300 tremolo 9 60 fade 0.05 0.8 0.2 gain -4
    tone "$tmp/b.wav" 0.14 sine 95 fade 0 0.14 0.12
    noise "$tmp/c.wav" 0.05 brownnoise lowpass 500 fade 0 0.05 0.04
    sox -m "$tmp/b.wav" "$tmp/c.wav" "$tmp/d.wav"
    sox "$tmp/a.wav" "$tmp/d.wav" "$tmp/e.wav"
    sox "$tmp/e.wav" "$out" pad 0 0.3 reverb 20 norm -3
    ;;
  pickup)
    tone "$tmp/a.wav" 0.18 pluck %3 fade 0 0.18 0.1
    tone "$tmp/b.wav" 0.45 pluck %10 fade 0 0.45 0.35
    sox "$tmp/a.wav" "$tmp/b.wav" "$tmp/c.wav"
    sox "$tmp/c.wav" "$out" pad 0 0.4 reverb 30 norm -3
    ;;
  place)
    tone "$tmp/a.wav" 0.16 sine 170 fade 0 0.16 0.14
    noise "$tmp/b.wav" 0.04 brownnoise lowpass 900 fade 0 0.04 0.035
    tone "$tmp/c.wav" 0.3 pluck %7 fade 0 0.3 0.25 gain -8
    sox -m "$tmp/a.wav" "$tmp/b.wav" "$tmp/c.wav" "$tmp/d.wav"
    sox "$tmp/d.wav" "$out" pad 0 0.2 reverb 15 norm -3
    ;;
  remove)
    tone "$tmp/a.wav" 0.35 sine 900:320 fade 0.02 0.35 0.2 gain -6
    noise "$tmp/b.wav" 0.35 pinknoise bandpass 1500 1200 fade 0.05 0.35 0.25 gain -14
    sox -m "$tmp/a.wav" "$tmp/b.wav" "$out" norm -6
    ;;
  steps)
    noise "$tmp/a.wav" 0.09 brownnoise lowpass 350 fade 0.005 0.09 0.07
    silence "$tmp/b.wav" 0.2
    sox "$tmp/a.wav" "$tmp/b.wav" "$tmp/a.wav" "$tmp/c.wav"
    sox "$tmp/c.wav" "$out" norm -6
    ;;
  fanfare)
    i=0
    for n in %-9 %-5 %-2 %3; do
      tone "$tmp/n$i.wav" 0.22 pluck "$n" fade 0 0.22 0.05
      i=$((i + 1))
    done
    for n in %-9 %-5 %-2 %3 %7; do
      tone "$tmp/c$i.wav" 2.2 pluck "$n" fade 0 2.2 1.8 gain -4
      i=$((i + 1))
    done
    sox "$tmp"/n*.wav "$tmp/run.wav"
    sox -m "$tmp"/c*.wav "$tmp/chord.wav"
    # Then a music-box tune that carries on over the completion screen, which opens 3 s after
    # this starts: the screen is never met in silence.
    j=0
    for n in %10 %7 %3 %7 %10 %15 %14 %10 %7 %3; do
      tone "$tmp/m$j.wav" 0.42 pluck "$n" fade 0 0.42 0.3 gain -8
      j=$((j + 1))
    done
    sox "$tmp"/m?.wav "$tmp/tune.wav"
    for n in %-9 %-5 %-2 %3; do
      tone "$tmp/e$n.wav" 3 sine "$n" fade 0.4 3 2.2 gain -18
    done
    tone "$tmp/last.wav" 3 pluck %3 fade 0 3 2.6 gain -6
    sox -m "$tmp"/e*.wav "$tmp/last.wav" "$tmp/end.wav"
    sox "$tmp/run.wav" "$tmp/chord.wav" "$tmp/tune.wav" "$tmp/end.wav" "$tmp/all.wav"
    sox "$tmp/all.wav" "$out" pad 0 1 reverb 50 norm -3
    ;;
  music)
    # Eight bars of four seconds: a soft pad under a slow plucked arpeggio, in A minor,
    # Am F C G Am F Dm E. Two channels, a touch of reverb; the end leads back to the start.
    bar=4
    chords=("-12 -9 -5" "-16 -12 -9" "-9 -5 -2" "-14 -10 -7"
            "-12 -9 -5" "-16 -12 -9" "-19 -15 -12" "-17 -13 -10")
    b=0
    for chord in "${chords[@]}"; do
      read -r r t f <<<"$chord"
      parts=()
      for n in "$r" "$t" "$f"; do
        tone "$tmp/p$b-$n.wav" "$bar" sine "%$n" tremolo 0.25 20 fade 0.6 "$bar" 0.8 gain -16
        parts+=("$tmp/p$b-$n.wav")
      done
      tone "$tmp/bass$b.wav" "$bar" sine "%$((r - 12))" fade 0.3 "$bar" 1 gain -14
      parts+=("$tmp/bass$b.wav")
      # the arpeggio: root, third, fifth, octave, fifth, third, and a rest
      arp=()
      k=0
      for n in "$r" "$t" "$f" "$((r + 12))" "$f" "$t"; do
        tone "$tmp/a$b-$k.wav" 0.5 pluck "%$((n + 12))" fade 0 0.5 0.45 gain -9
        arp+=("$tmp/a$b-$k.wav")
        k=$((k + 1))
      done
      silence "$tmp/rest$b.wav" 1
      sox "${arp[@]}" "$tmp/rest$b.wav" "$tmp/arp$b.wav"
      parts+=("$tmp/arp$b.wav")
      sox -m "${parts[@]}" "$tmp/bar$b.wav"
      b=$((b + 1))
    done
    sox "$tmp"/bar[0-7].wav "$tmp/mono.wav"
    sox "$tmp/mono.wav" -c 2 "$tmp/wide.wav" remix 1 1 reverb 60 50 100 100 0 3
    sox "$tmp/wide.wav" "$out" trim 0 $((bar * 8)) fade 0.05 $((bar * 8)) 0.4 norm -6
    ;;
  *)
    echo "make.sh: no recipe for \"$name\"" >&2
    exit 2
    ;;
esac
