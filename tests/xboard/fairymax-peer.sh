#!/bin/sh
# Starts Fairy-Max as an xboard opponent. Fairy-Max 5.0b crashes on about
# half of the commands it does not know, and xboard tells every engine
# "computer" when both players are programs, so that word is held back.
# grep --line-buffered passes every other line on at once.
trap '' INT
grep --line-buffered -v -x 'computer' | exec /usr/games/fairymax "$@"
