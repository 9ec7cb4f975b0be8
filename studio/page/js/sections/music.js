// The music: tracks in playing order and how the playlist plays.

import { add, h } from "../dom.js";
import { FieldSet, checkField } from "../fields.js";
import { musicFit } from "../music_fit.js";
import { store } from "../store.js";
import { bound } from "./bind.js";
import { fileList } from "./file_list.js";

export function musicPanel(panel) {
  const fields = new FieldSet();
  const tracks = fileList({
    key: "music", noun: "track", label: "Tracks in playing order", numbered: true,
    accepts: (f) => f.kind === "track",
    pickAccept: "audio/*,.wav,.mid,.midi,.rmi,.mp3,.wma,.aif,.aiff,.aifc,.au,.snd",
  });
  const count = () => (Array.isArray(store.manifest.music) ? store.manifest.music.length : 0);
  const oneTrack = () => count() === 1;
  const fit = musicFit();
  const oneTrackNote = h("p", { class: "hint", hidden: true }, "Shuffling and one random track need more than one track.");
  add(panel,
    h("h2", {}, "Music"),
    h("p", { class: "panel-intro" }, "Played while the screen saver runs."),
    h("section", { class: "group", "aria-labelledby": "music-tracks" }, h("h3", { id: "music-tracks" }, "Tracks"),
      fields.add(tracks)),
    h("section", { class: "group", "aria-labelledby": "music-play" }, h("h3", { id: "music-play" }, "Playing"),
      fields.add(checkField({ label: "Mute", hint: "Starts without sound; people can switch it on.", ...bound("settings", "mute", false) })),
      fields.add(checkField({ label: "Repeat the playlist", ...bound("settings", "loop", true) })),
      fields.add(checkField({ label: "Shuffle the tracks", disabled: oneTrack, ...bound("settings", "shuffle", false) })),
      fields.add(checkField({ label: "Play just one track, chosen at random", disabled: oneTrack, ...bound("settings", "play_one_random", false) })),
      oneTrackNote),
    fit.el);
  const refresh = fields.refresh.bind(fields);
  fields.refresh = (change) => {
    refresh(change);
    oneTrackNote.hidden = !oneTrack();
    fit.refresh(change);
  };
  return fields;
}
