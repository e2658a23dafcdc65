# Ctrl+C copies the selection to the clipboard as a WAV file: xclip reads its URI as
# text/uri-list, "copy" and the URI as x-special/gnome-copied-files and its path as text;
# the file holds the selection (libsndfile reads it) and a GTK program pasting gets the URI.
# The selection's readout gives its loudness line once measured.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

WAV_FILE="$(dirname "${BASH_SOURCE[0]}")/wav_file.py"
GTK_PASTE="$(dirname "${BASH_SOURCE[0]}")/gtk_paste_uris.py"

start_x
start_pulse
start_app
wait_for_status "ALWAYS LISTENING"
play_tone 120 0.3
read_geometry

# Without a selection there is nothing to copy.
focus_app
mark_status
xdotool key ctrl+c
wait_for_new_status "SELECT AUDIO FIRST"

# Select a stretch of the tone (KAL's plot runs from WX + 61 over 511 columns, the last
# minute at 0.12 s a column: the last fifty columns hold the tone).
ROW_Y=$((WY + 25))
sleep 8
mark_status
drag $((WX + 515)) $ROW_Y $((WX + 565)) $ROW_Y
wait_for_selection
log "selection: $DESCRIPTION"
LENGTH=$(awk '{ print $NF }' <<<"$DESCRIPTION" | tr -d s)

# The loudness line comes into the readout, before the length.
has_loudness() { last_status | grep -Eq '^[0-9.]+s - [0-9.]+s   -[0-9.]+ LUFS  -[0-9.]+ dBTP   [0-9.]+s$'; }
wait_until 10 "the loudness line in the readout" has_loudness
log "readout: $(last_status)"
screenshot loudness-kal >/dev/null

focus_app
mark_status
xdotool key ctrl+c
copied() { tail -n +$((STATUS_MARK + 1)) "$STATUS_LOG" | grep -q '^COPIED TO CLIPBOARD: '; }
wait_until 15 "the copy's status" copied
log "status: $(grep '^COPIED TO CLIPBOARD: ' "$STATUS_LOG" | tail -1)"

URI=$(xclip -selection clipboard -t text/uri-list -o | tr -d '\r')
log "text/uri-list: $URI"
[[ "$URI" == file:///*.wav ]] || fail "the clipboard's URI list is '$URI'"
FILE=$(/usr/bin/python3 -c 'import sys, urllib.parse; print(urllib.parse.unquote(urllib.parse.urlparse(sys.argv[1]).path))' "$URI")
[ -f "$FILE" ] || fail "the copied file $FILE does not exist"
NAME=$(basename "$FILE")
grep -qxF "COPIED TO CLIPBOARD: ${NAME^^}" "$STATUS_LOG" || fail "the status does not name $NAME"
[ "$(stat -c %a "$FILE")" = 644 ] || fail "the copied file's mode is $(stat -c %a "$FILE")"

GNOME=$(xclip -selection clipboard -t x-special/gnome-copied-files -o)
[ "$GNOME" = "$(printf 'copy\n%s' "$URI")" ] || fail "x-special/gnome-copied-files is '$GNOME'"
TEXT=$(xclip -selection clipboard -t UTF8_STRING -o)
[ "$TEXT" = "$FILE" ] || fail "the clipboard's text is '$TEXT'"
TARGETS=$(xclip -selection clipboard -t TARGETS -o | tr '\n' ' ')
log "targets: $TARGETS"
for type in text/uri-list x-special/gnome-copied-files UTF8_STRING text/plain; do
  grep -qw -- "$type" <<<"$TARGETS" || fail "the clipboard does not offer $type"
done

read -r FRAMES RATE CHANNELS FORMAT < <(/usr/bin/python3 "$WAV_FILE" sndfile "$FILE")
log "libsndfile: $FRAMES frames, $RATE Hz, $CHANNELS channels, format $FORMAT"
[ "$RATE" = 48000 ] && [ "$CHANNELS" = 2 ] && [ "$FORMAT" = 10003 ] || fail "libsndfile reads $RATE Hz $CHANNELS ch format $FORMAT"
awk -v f="$FRAMES" -v l="$LENGTH" 'BEGIN { d = f / 48000 - l; exit !(d < 0.02 && d > -0.02) }' ||
  fail "the file holds $FRAMES frames, the selection is $LENGTH s"
# (Read whole before looking: grep -q leaving early would break the reader's pipe.)
chunks=$(/usr/bin/python3 "$WAV_FILE" chunks "$FILE") || fail "the copied file's chunks cannot be read"
grep -qx 'originator=Orvelle' <<<"$chunks" || fail "the copied file has no bext chunk"

# A GTK program pastes the file.
PASTED=$(timeout 20 /usr/bin/python3 "$GTK_PASTE") || fail "a GTK paste found no file URIs"
log "GTK pasted: $PASTED"
[ "$PASTED" = "$URI" ] || fail "a GTK paste got '$PASTED'"

# Punk Dog shows the readout too.
second_start() {
  env -u XDG_CONFIG_HOME HOME="$WORK/home" XDG_RUNTIME_DIR="$APP_RUNTIME" timeout 90 "$APP" "$@" \
    >"$WORK/second.out" 2>"$WORK/second.err" || fail "second start $*: $(cat "$WORK/second.err")"
}
second_start --try-skin=punkdog
sleep 2
screenshot loudness-punkdog >/dev/null

# The pictures of the readout, for a person to look at, where ORVELLE_E2E_SHOTS names a folder.
[ -z "${ORVELLE_E2E_SHOTS:-}" ] || cp "$WORK"/loudness-*.png "$ORVELLE_E2E_SHOTS"/

quit_app
log "PASS"
