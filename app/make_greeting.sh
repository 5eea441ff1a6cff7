#!/usr/bin/env bash
# Makes the greeting app/Besm.wav: "بسم الله" in espeak-ng's Arabic voice
# (16-bit mono PCM). Run once; the WAV is kept in the repository.
set -euo pipefail
cd "$(dirname "$0")"
espeak-ng -v ar -s 130 -w Besm.wav "بسم الله"
