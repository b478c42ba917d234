#!/bin/sh
# Makes the fuzzers' seed folders from a game folder (the default data set):
#   script:     the default script's prelude (its helpers, sounds, icons and
#               menus) with one of its definitions each, and the whole script
#   bmp:        every picture of the data set
#   sprite, map_loader, units_file: the data set's sprites, map and units
#   lisp:       the script's top-level forms without the definitions
#   wav:        the data set's sound effects, and its music tracks cut to
#               their first two blocks (sizes mended to match)
#   adpcm:      each music track's format record (behind its length, two
#               bytes little-endian) and the first two blocks and a part
#   net_frames: a piece size, then what a client sends: a join, its
#               player, a message, a chat line and a ping
#   net_script: a host's and a joiner's network scripts, and one line of
#               every other command
#   net_messages: message streams in the target's record form: bob's object
#               states, removal, launch and block on the host; the lobby's
#               and the service's messages and the host's states on a client
# usage: seeds.sh GAME_DIR OUT_DIR
set -eu
game=$1
out=$2
rm -rf "$out"
mkdir -p "$out/script" "$out/bmp" "$out/sprite" "$out/map_loader" "$out/units_file" "$out/lisp" "$out/wav" "$out/adpcm" "$out/net_script" "$out/net_frames" "$out/net_messages"

def="$game/data/script/main.def"
# Top-level forms begin at the start of a line with "("; their further
# lines are indented. Comments and blank lines end a form.
awk -v out="$out" '
    function flush() {
        if (form == "") return
        if (form ~ /^\((define_unit|define_building|define_wall|define_tree|define_gadget) /) defs[++n] = form
        else prelude = prelude form
        form = ""
    }
    /^\(/ { flush(); form = $0 "\n"; next }
    /^[ \t]+[^ \t]/ { if (form != "") form = form $0 "\n"; next }
    { flush() }
    END {
        flush()
        printf "%s", prelude > (out "/lisp/prelude.lisp")
        for (i = 1; i <= n; ++i) printf "%s%s", prelude, defs[i] > sprintf("%s/script/def%03d.def", out, i)
    }' "$def"
cp "$def" "$out/script/main.def"

i=0
find "$game" -name '*.bmp' | sort | while read -r f; do
    i=$((i + 1))
    cp "$f" "$out/bmp/$(printf '%03d' "$i").bmp"
done
i=0
find "$game" -name '*.spr' | sort | while read -r f; do
    i=$((i + 1))
    cp "$f" "$out/sprite/$(printf '%03d' "$i").spr"
done
find "$game/maps" -name '*.ktw' -exec cp {} "$out/map_loader/" \;
find "$game/maps" -name 'units.dat' -exec cp {} "$out/units_file/" \;
# Four little-endian bytes of a number.
le32() {
    printf "$(printf '\\%03o\\%03o\\%03o\\%03o' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)))"
}
find "$game/data/sounds" -name '*.wav' | sort | while read -r f; do
    cp "$f" "$out/wav/$(basename "$(dirname "$f")")_$(basename "$f")"
done
find "$game/data/music" -name '*.wav' | sort | while read -r f; do
    seed="$out/wav/music_$(basename "$f")"
    data=$(grep -obUa data "$f" | head -n 1 | cut -d: -f1)
    keep=$((data + 8 + 4096))
    head -c "$keep" "$f" > "$seed"
    le32 $((keep - 8)) | dd of="$seed" bs=1 seek=4 conv=notrunc status=none
    le32 4096 | dd of="$seed" bs=1 seek=$((data + 4)) conv=notrunc status=none
done
find "$game/data/music" -name '*.wav' | sort | while read -r f; do
    format=$(od -An -tu4 -j16 -N4 "$f" | tr -d ' ')
    data=$(grep -obUaF data "$f" | head -n 1 | cut -d: -f1)
    {
        printf "\\$(printf %03o $((format & 255)))\\$(printf %03o $((format >> 8)))"
        dd if="$f" bs=1 skip=20 count="$format" 2>/dev/null
        dd if="$f" bs=1 skip=$((data + 8)) count=4400 2>/dev/null
    } > "$out/adpcm/$(basename "$f" .wav).bin"
done

printf 'init\nconnect 127.0.0.1\nhost S alice 10 secret\nwait slot 1 taken\nstart\n' > "$out/net_script/host.txt"
printf 'init\nconnect 127.0.0.1:28700\nenumerate 500\njoin 0 bob secret\nchat hi\nwait ingame\n' > "$out/net_script/join.txt"
cat > "$out/net_script/every.txt" <<'EOF'
# one line of each other command
select 0
connect ipx
connect modem 555-0100
connect serial 1 57600
enumerate 0 async
players
ready 1
value 7
toggle 5
joindisable 1
serverdata map one
fetch
close
stepback 0
shutdown
guaranteed 1
send 100
send 101
send 102 1 50 640 320 0 100 1
send 103 50
send 104 0
send 105 7 10 20 0 40 50
raw 0 0700000000
dump
wait slot 2 open 100
wait state 4
wait chat "<bob> hi" 5000
wait players 2
wait lost
sleep 10
soak 1000 2000 20
check
rss
quiet 1
quit
EOF
for piece in 1 7 63; do
    {
        printf "\\$(printf %03o "$piece")"
        printf '\042\000\000\000\003'
        head -c 33 /dev/zero
        printf '\005\000\000\000\006bob\000'
        printf '\015\000\000\000\011\000\000\000\000\001\000\000\000\144\000\000\000'
        printf '\014\000\000\000\012\000\000\000\000\000\000\000\000hi\000'
        printf '\001\000\000\000\016'
    } > "$out/net_frames/client_$piece.bin"
done

# The bytes of the decimal numbers given.
bytes() {
    for b in "$@"; do printf "$(printf '\\%03o' "$b")"; done
}
# A state of id $1 at the pixel (x, y) = ($2 + 256 * $3, $4 + 256 * $5).
state() {
    bytes 10 0 4 0 "$1" 0 "$2" "$3" 0 0 "$4" "$5" 0 0 1 0 20 0 1
}
{
    bytes 1
    bytes 2; state 50 128 2 64 1
    bytes 2; state 50 128 2 64 1
    bytes 2; state 50 160 2 64 1
    bytes 2; state 51 160 2 64 1
    bytes 2 11 0 50 0
    bytes 2 13 0 9 0 128 2 64 1 10 0 0 3 0 2
    bytes 5 0 0 5 0 0
    bytes 2; state 52 0 1 0 1
    bytes 2 12 0 0 0 0 9 0 10 1 0 5 0
} > "$out/net_messages/host.bin"
{
    bytes 0
    bytes 1 0 0 1 0 0 0
    bytes 0 14 0 4 0 0 0; printf 'dave'; bytes 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0
    bytes 1; state 7 0 2 0 2
    bytes 1 3 0 1 0 0 0
    bytes 1 5 0
    bytes 0 16 0 1 0 0 0 1 0 0 0; printf 'hi'; bytes 0 0 0 0 0 0
    bytes 0 15 0 3 0 0 0 4 0 0 0 2 0 0 0
    bytes 1 1 0 2 0 0 0; printf 'alice'
} > "$out/net_messages/client.bin"
