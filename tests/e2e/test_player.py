"""End-to-end tests of the full-screen run, the slideshow, the second
monitor, the preview and the password change."""

import subprocess
import time

from e2e_lib import (ARGS, PlayerTest, near, pack, pixel, probe, row_colors, run, screenshot, temp_entries,
                     viewable, visible_window, visible_window_at, wait_for, wine_path, pointer_visible, x_windows,
                     _serial)


# --- Full-screen runs ---------------------------------------------------------


class FullScreen(PlayerTest):
    def test_covers_the_screen_on_top_without_pointer_showing_the_background(self):
        title = "Full Screen"
        s, window = self.start_full_screen(
            title, background={"color1": "#FF0000", "color2": "#0000FF", "gradient": 0})
        info = probe("window", title)
        sw, sh = (int(v) for v in info["screen"].split(","))
        self.assertEqual(info["window_rect"], "0,0,%d,%d" % (sw, sh))
        self.assertEqual(info["topmost"], "1")
        self.assertEqual(info["caption"], "0")
        self.assertEqual(window[2:], (sw, sh, 0, 0))
        self.assertFalse(pointer_visible())
        # The horizontal gradient: colour 1 at the left edge, colour 2 at the
        # right, a quarter of the way band 64 of 255.
        shot = screenshot()
        for x, expected in ((2, (255, 0, 0)), (sw // 4, (191, 0, 64)), (sw - 3, (0, 0, 255))):
            self.assertTrue(near(pixel(shot, x, 10), expected, 8), (x, pixel(shot, x, 10)))
        self.press(window, "a")
        self.assertTrue(s.wait_end())
        self.assertTrue(wait_for(pointer_visible, 5))

    def test_mouse_moves_of_five_pixels_are_ignored_and_of_six_end_the_run(self):
        s, _ = self.start_full_screen("Mouse Move")
        run(["xdotool", "mousemove", "205", "205"])
        time.sleep(1.5)
        run(["xdotool", "mousemove", "195", "195"])
        time.sleep(1.5)
        self.assertTrue(s.running(), "a move of 5 pixels ended the run")
        run(["xdotool", "mousemove", "206", "200"])
        self.assertTrue(s.wait_end(), "a move of 6 pixels did not end the run")

    def test_mouse_moves_do_nothing_when_their_condition_is_off(self):
        s, window = self.start_full_screen("No Mouse Move", settings={"exit_mouse_move": False})
        run(["xdotool", "mousemove", "600", "500"])
        time.sleep(1.5)
        self.assertTrue(s.running())
        self.press(window, "a")
        self.assertTrue(s.wait_end())

    def test_key_ends_the_run_only_with_the_keyboard_condition(self):
        s, window = self.start_full_screen("No Keyboard", settings={"exit_keyboard": False})
        for key in ("a", "F1", "Escape"):
            self.press(window, key)
        time.sleep(1.5)
        self.assertTrue(s.running(), "a key ended the run without the keyboard condition")
        self.assertEqual(s.new_addresses(), [])
        run(["xdotool", "mousemove", "300", "300"])
        self.assertTrue(s.wait_end())

    def test_all_exit_conditions_off_still_lets_a_key_end_the_run(self):
        # Only a hand-edited store turns all three off.
        title = "No Exit"
        for name in ("ExitMouseMove", "ExitMouseButton", "ExitKeyboard"):
            run(["wine", "reg", "add", "HKCU\\Software\\Lumaframer\\" + title, "/v", name, "/t", "REG_DWORD",
                 "/d", "0", "/f"])
        s, window = self.start_full_screen(title)
        run(["xdotool", "mousemove", "600", "500"])
        time.sleep(1.0)
        self.assertTrue(s.running())
        self.press(window, "a")
        self.assertTrue(s.wait_end())

    def test_f1_ends_the_run_and_opens_the_builder_page(self):
        s, window = self.start_full_screen("Builder Page", exit_link="http://example.com/thanks")
        self.press(window, "F1")
        self.assertTrue(s.wait_end())
        self.assertEqual(wait_for(s.new_addresses, 10), [ARGS.builder_page])

    def test_exit_link_is_opened_at_the_end(self):
        s, window = self.start_full_screen("Exit Link", exit_link="https://example.com/thanks?from=saver")
        self.press(window, "a")
        self.assertTrue(s.wait_end())
        self.assertEqual(wait_for(s.new_addresses, 10), ["https://example.com/thanks?from=saver"])

    def test_links_that_are_no_web_addresses_are_not_opened(self):
        for link in ("file:///C:/windows/system32/winver.exe", "C:\\windows\\system32\\winver.exe"):
            with self.subTest(link=link):
                s, window = self.start_full_screen("Bad Link %d" % _serial[0], exit_link=link)
                self.press(window, "a")
                self.assertTrue(s.wait_end())
                time.sleep(2)
                self.assertEqual(s.new_addresses(), [])
                self.assertIsNone(visible_window("About Wine"))

    def test_program_without_payload_shows_the_message_and_ends(self):
        s = self.start(ARGS.player, "/s")
        box = wait_for(lambda: visible_window("Screen Saver"), 30)
        self.assertIsNotNone(box, "no message box")
        self.assertLess(box[2], 800)  # the box, not a full-screen window
        time.sleep(0.5)
        self.assertTrue(s.running())
        self.press(box, "Return")
        self.assertTrue(s.wait_end())


# --- The slideshow ------------------------------------------------------------

RED, GREEN, BLUE = (220, 30, 30), (30, 200, 30), (30, 30, 220)
MAGENTA = (255, 0, 255)


class Slideshow(PlayerTest):
    def watch(self, colors, seconds):
        """Screenshots for `seconds`: the colours each showed along the middle row."""
        shots = []
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            shots.append(row_colors(screenshot(), colors))
        return shots

    def test_items_without_effects_show_one_after_another_in_order(self):
        colors = [RED, GREEN, BLUE]
        s, window = self.start_full_screen("Plain Order", colors=colors, effects="none",
                                           settings={"seconds": 1, "display_order": "sequential"})
        # The first item as soon as the window has taken the screen.
        self.assertTrue(wait_for(lambda: row_colors(screenshot(), colors) == {RED}, 10, interval=0))
        shots = self.watch(colors, 7)
        # Without effects every screenshot shows one picture whole.
        self.assertTrue(all(len(seen) == 1 for seen in shots), shots)
        order = [RED]
        for seen in shots:
            color = next(iter(seen))
            if order[-1] != color:
                order.append(color)
        self.assertGreaterEqual(len(order), 4, order)
        for before, after in zip(order, order[1:]):
            self.assertEqual(colors.index(after), (colors.index(before) + 1) % len(colors), order)
        self.press(window, "a")
        self.assertTrue(s.wait_end())

    def start_transitions(self, title):
        """A run of two items changing through a slow slide."""
        return self.start_full_screen(title, colors=[RED, BLUE], effects=[5],
                                      settings={"seconds": 1, "display_order": "sequential", "effect_speed": 1})

    def test_a_transition_shows_both_pictures_and_then_the_new_one_alone(self):
        s, window = self.start_transitions("Slide Both")
        # Screenshots until one picture alone, both, then the other alone.
        changes = []

        def changed_through_both():
            seen = frozenset(row_colors(screenshot(), [RED, BLUE]))
            if seen and (not changes or changes[-1] != seen):
                changes.append(seen)
            return any(len(a) == 1 and len(b) == 2 and len(c) == 1 and a != c
                       for a, b, c in zip(changes, changes[1:], changes[2:]))

        self.assertTrue(wait_for(changed_through_both, 20, interval=0), changes)
        self.press(window, "a")
        self.assertTrue(s.wait_end())

    def test_an_exit_during_a_transition_ends_the_run_leaving_no_temporary_file(self):
        s, window = self.start_transitions("Slide Exit")
        both = wait_for(lambda: row_colors(screenshot(), [RED, BLUE]) == {RED, BLUE}, 20, interval=0)
        self.assertTrue(both, "no screenshot showed a transition")
        self.press(window, "a")
        self.assertTrue(s.wait_end(), "the run did not end during a transition")
        # tearDown checks the temporary folder of the ended run.


    def test_desktop_start_begins_from_what_the_desktop_showed(self):
        # A window in one colour over the whole screen is what the desktop
        # shows when the run starts.
        cover = subprocess.Popen(["wine", ARGS.probe, "cover", "255", "0", "255", "60"], stdout=subprocess.PIPE,
                                 stderr=subprocess.DEVNULL, text=True)
        try:
            self.assertEqual(cover.stdout.readline().strip(), "shown=1")
            colors = [MAGENTA, RED, BLUE]
            s, window = self.start_full_screen("Desktop Start", colors=[RED, BLUE], effects=[5],
                                               settings={"seconds": 1, "display_order": "sequential",
                                                         "effect_speed": 1, "desktop_start": True})
            # The run's own window shows the desktop going over into the first
            # item: both at once, then the item alone.
            changes = []

            def desktop_then_first_item():
                seen = frozenset(row_colors(screenshot(), colors))
                if seen and (not changes or changes[-1] != seen):
                    changes.append(seen)
                return {MAGENTA, RED} in changes and changes[-1] == {RED}

            self.assertTrue(wait_for(desktop_then_first_item, 20, interval=0), changes)
            self.assertNotIn(BLUE, set().union(*changes[:changes.index({MAGENTA, RED})]), changes)
            self.press(window, "a")
            self.assertTrue(s.wait_end())
        finally:
            cover.kill()
            cover.wait(10)


def distinct_states(shown, seconds):
    """What `shown()` returns for `seconds`, each state once as it comes,
    leaving out states with a monitor that showed none of the colours."""
    states = []
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        state = shown()
        if None not in state and (not states or states[-1] != state):
            states.append(state)
    return states


class SecondMonitor(PlayerTest):
    """Runs only on a display of two monitors (run_e2e.sh's second pass)."""

    monitors = 2

    def test_the_first_item_goes_to_both_monitors_then_items_alternate(self):
        found = probe("monitors")
        self.assertEqual(found.get("monitors"), "2", found)
        main_left, main_top, main_right, main_bottom = map(int, found["monitor0"].split(","))
        left, top, right, bottom = map(int, found["monitor1"].split(","))
        colors = [RED, GREEN, BLUE]
        s, window = self.start_full_screen("Two Monitors", colors=colors, effects="none",
                                           settings={"seconds": 2, "display_order": "sequential"})

        def shown():
            shot = screenshot()
            return (next((c for c in colors if near(pixel(shot, (main_left + main_right) // 2,
                                                          (main_top + main_bottom) // 2), c)), None),
                    next((c for c in colors if near(pixel(shot, (left + right) // 2, (top + bottom) // 2), c)),
                         None))

        # The run's second window covers the second monitor.
        self.assertTrue(wait_for(lambda: visible_window_at("Two Monitors", left, top, right - left, bottom - top),
                                 10), "no window on the second monitor")
        states = distinct_states(shown, 11)
        # The first item shows on both; then each new item goes to the
        # monitor that did not get the last one, in the payload's order.
        self.assertEqual(states[0], (RED, RED), states)
        self.assertGreaterEqual(len(states), 4, states)
        for before, after in zip(states, states[1:]):
            changed = [i for i in (0, 1) if before[i] != after[i]]
            self.assertEqual(len(changed), 1, states)
        expected = [(RED, RED), (RED, GREEN), (BLUE, GREEN), (BLUE, RED), (GREEN, RED), (GREEN, BLUE)]
        self.assertEqual(states, expected[:len(states)], states)
        self.press(window, "a")
        self.assertTrue(s.wait_end())

YELLOW = (230, 220, 30)


class ThreeMonitors(PlayerTest):
    """Runs only on a display of three monitors of different sizes (run_e2e.sh's third pass)."""

    monitors = 3

    def test_every_monitor_is_covered_and_items_go_round_them(self):
        found = probe("monitors")
        self.assertEqual(found.get("monitors"), "3", found)
        rects = [tuple(map(int, found["monitor%d" % i].split(","))) for i in range(3)]
        self.assertEqual(len({(r[2] - r[0], r[3] - r[1]) for r in rects}), 3, "three sizes wanted: %s" % rects)
        colors = [RED, GREEN, BLUE, YELLOW]
        title = "Three Monitors"
        # The pointer starts on the third monitor: the run's exit is tried there.
        px, py = rects[2][0] + 200, rects[2][1] + 200
        s, window = self.start_full_screen(title, pointer=(px, py), colors=colors, effects="none",
                                           settings={"seconds": 2, "display_order": "sequential"})

        # Exactly one window of the run on each monitor, covering it.
        def covering():
            windows = [(x, y, x + w, y + h) for wid, name, w, h, x, y in x_windows()
                       if name == title and w >= 100 and h >= 100 and viewable(wid)]
            return sorted(windows) == sorted(rects)

        self.assertTrue(wait_for(covering, 10), [w for w in x_windows() if w[1] == title])
        self.assertFalse(pointer_visible(), "the pointer shows on the third monitor")

        def shown():
            shot = screenshot()
            state = []
            for left, top, right, bottom in rects:
                # The middle and two corners: each frame has its monitor's own size.
                spots = [pixel(shot, (left + right) // 2, (top + bottom) // 2), pixel(shot, left + 2, top + 2),
                         pixel(shot, right - 3, bottom - 3)]
                color = next((c for c in colors if all(near(p, c) for p in spots)), None)
                state.append(color)
            return tuple(state)

        states = distinct_states(shown, 13)
        # The first item on all three; then item after item goes to the next
        # monitor in turn.
        expected = [(RED, RED, RED), (RED, GREEN, RED), (RED, GREEN, BLUE), (YELLOW, GREEN, BLUE),
                    (YELLOW, RED, BLUE), (YELLOW, RED, GREEN), (BLUE, RED, GREEN)]
        self.assertGreaterEqual(len(states), 5, states)
        self.assertEqual(states, expected[:len(states)], states)

        # Moves on the third monitor: 5 pixels are ignored, 6 end the run.
        run(["xdotool", "mousemove", str(px + 5), str(py)])
        time.sleep(1.0)
        self.assertTrue(s.running(), "a move of 5 pixels ended the run")
        run(["xdotool", "mousemove", str(px + 6), str(py)])
        self.assertTrue(s.wait_end(), "a move of 6 pixels on the third monitor did not end the run")

# --- Preview ------------------------------------------------------------------


class Preview(PlayerTest):
    def setUp(self):
        super().setUp()
        self.temp_before = temp_entries()

    def tearDown(self):
        # The probe has waited for the preview's end: what it extracted is gone.
        self.assertEqual(temp_entries() - self.temp_before, set(), "files left in the temporary folder")
        super().tearDown()

    def test_preview_becomes_a_child_of_the_host_and_ends_with_it(self):
        saver = pack("Preview Child")
        info = probe("preview", wine_path(saver), "MONITOR")
        self.assertEqual(info.get("child_rect"), "0,0,152,112", info)
        self.assertEqual(info.get("child_style_child"), "1")
        self.assertEqual(info.get("child_parent_is_monitor"), "1")
        self.assertEqual(info.get("ended_after_destroy"), "1")
        self.assertLess(int(info.get("end_ms", "99999")), 5000)

    def test_handles_that_are_no_window_leave_the_saver_unparented(self):
        saver = pack("Preview Loose")
        for arg in ("abc", "-1"):
            with self.subTest(arg=arg):
                info = probe("preview", wine_path(saver), arg)
                self.assertEqual(info.get("top_level"), "1", info)
                self.assertEqual(info.get("children"), "0")
                self.assertEqual(info.get("top_style_child"), "0")
                self.assertEqual(info.get("ended"), "1")


# --- Password change ----------------------------------------------------------


class PasswordChange(PlayerTest):
    def test_password_change_ends_by_itself(self):
        # Current systems have no password-change routine: nothing to show, and the run ends.
        s = self.start(pack("Password Change"), "/a", "0")
        self.assertTrue(s.wait_end())
        self.assertIsNone(visible_window("Password Change"))
