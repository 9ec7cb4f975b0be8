"""End-to-end tests of the configuration dialog."""

import time

from e2e_lib import ARGS, PlayerTest, pack, probe, registry_values, run, visible_window, wait_for


# --- Configuration dialog -----------------------------------------------------

SETTINGS = ["Seconds", "Stretch", "DisplayOrder", "DesktopStart", "Loop", "Mute", "ShuffleMelody", "Effect",
            "EffectSpeed", "PlayOneRandom", "ExitMouseMove", "ExitMouseButton", "ExitKeyboard"]


class Configuration(PlayerTest):
    def open_dialog(self, path, title):
        s = self.start(path, "/c")
        window = wait_for(lambda: visible_window(title, min_size=100), 30)
        self.assertIsNotNone(window, "no dialog")
        time.sleep(0.5)
        return s, window

    def check_centred(self, title, client_height):
        info = probe("window", title)
        sw, sh = (int(v) for v in info["screen"].split(","))
        left, top, right, bottom = (int(v) for v in info["window_rect"].split(","))
        cl, ct, cr, cb = (int(v) for v in info["client_rect"].split(","))
        self.assertEqual((cr - cl, cb - ct), (505, client_height))
        self.assertLessEqual(abs((left + right) - sw), 1)
        self.assertLessEqual(abs((top + bottom) - sh), 1)
        self.assertEqual(info["caption"], "1")

    def test_dialog_is_centred_and_esc_closes_it_saving_all_settings(self):
        title = "Config Esc"
        path = pack(title, settings={"seconds": 12, "exit_mouse_move": False})
        s, window = self.open_dialog(path, title)
        self.check_centred(title, 312)
        self.assertIsNone(registry_values("Software\\Lumaframer\\" + title))
        self.press(window, "Escape")
        self.assertTrue(s.wait_end())
        values = registry_values("Software\\Lumaframer\\" + title)
        self.assertEqual(sorted(values), sorted(SETTINGS))
        self.assertEqual(values["Seconds"], ("REG_DWORD", "0xc"))
        self.assertEqual(values["ExitMouseMove"], ("REG_DWORD", "0x0"))
        self.assertEqual(values["Effect"][0], "REG_SZ")

    def test_close_box_saves_and_a_second_run_reads_the_values_back(self):
        title = "Config Close Box"
        path = pack(title, banner=True)
        key = "HKCU\\Software\\Lumaframer\\" + title
        s, _ = self.open_dialog(path, title)
        self.check_centred(title, 381)
        self.assertEqual(probe("close", title)["found"], "1")
        self.assertTrue(s.wait_end())
        self.assertEqual(len(registry_values("Software\\Lumaframer\\" + title)), 13)
        # Stored values that the dialog reads back and saves again unchanged;
        # exit conditions stored all off come back with the keyboard on.
        for name, value in (("Seconds", "33"), ("DisplayOrder", "7"), ("ExitMouseMove", "0"),
                            ("ExitMouseButton", "0"), ("ExitKeyboard", "0")):
            run(["wine", "reg", "add", key, "/v", name, "/t", "REG_DWORD", "/d", value, "/f"])
        s, window = self.open_dialog(path, title)
        self.press(window, "Escape")
        self.assertTrue(s.wait_end())
        values = registry_values("Software\\Lumaframer\\" + title)
        self.assertEqual(values["Seconds"], ("REG_DWORD", "0x21"))
        self.assertEqual(values["DisplayOrder"], ("REG_DWORD", "0x0"))
        self.assertEqual(values["ExitKeyboard"], ("REG_DWORD", "0x1"))
        self.assertEqual(values["ExitMouseMove"], ("REG_DWORD", "0x0"))

    def test_stored_value_of_the_wrong_type_fails_the_load(self):
        title = "Config Wrong Type"
        path = pack(title)
        run(["wine", "reg", "add", "HKCU\\Software\\Lumaframer\\" + title, "/v", "Seconds", "/t", "REG_SZ",
             "/d", "5", "/f"])
        s = self.start(path, "/c")
        # The settings are read before the payload's title is taken.
        box = wait_for(lambda: visible_window("Screen Saver", min_size=100), 30)
        self.assertIsNotNone(box, "no message box")
        self.assertIsNone(visible_window(title))
        self.press(box, "Return")
        self.assertTrue(s.wait_end())
