#!/usr/bin/env python3
"""Renders the program's pictures, sounds and loose skin files from the drawings in this folder.

Usage: render_art.py ART_DIR OUT_DIR SKIN_DIR [--previews]

OUT_DIR receives what the .rc embeds (png/*.png, app.ico, sound/*.wav). SKIN_DIR, the folder of
patcher.exe, receives the loose files the skin store reads: skin/*.bmp, skin/*.ico and
Renewal_Skin/*.png. With --previews, OUT_DIR also receives two sheets to look at
(window_preview.png, button_sheet.png); the build does not make them, as their labels need a font
that ImageMagick can find (tools/art_previews.sh installs one).

Needs rsvg-convert, ImageMagick (convert) and sox; the previews also need montage and a font. Output is the same on every run:
stars come from a fixed seed and sox runs in its repeatable mode without dither.
"""
import os
import random
import shutil
import string
import subprocess
import sys
import tempfile

KEY_COLOUR = "#00FFFF"  # the main window's transparency key: pixels of exactly this vanish
CAPTION_COLOUR = "#0e171d"  # what the loose skin bitmaps are flattened on

GOLD = "#e8c175"
TEAL = "#2fc2d6"

LINKS = [  # (first resource id, file name, label)
    (140, "homepage", "공식 홈페이지"),
    (142, "membership", "회원가입"),
    (144, "notice", "공지사항"),
    (146, "guide", "게임 가이드"),
    (148, "support", "고객센터"),
]

GLYPHS = {
    "close": '<path d="M8 9.5 L16 17.5 M16 9.5 L8 17.5"/>',
    "minimize": '<path d="M7.5 18 L16.5 18"/>',
    "maximize": '<rect x="7.5" y="9" width="9" height="9" rx="1"/>',
    "restore": '<rect x="7" y="11" width="7.5" height="7.5" rx="1"/>'
    '<path d="M10 11 L10 8.5 L17 8.5 L17 15.5 L14.5 15.5"/>',
    "settings": '<circle cx="12" cy="14" r="3.6"/>'
    '<path d="M12 6.8 L12 8.6 M12 19.4 L12 21.2 M4.8 14 L6.6 14 M17.4 14 L19.2 14 '
    'M6.9 8.9 L8.2 10.2 M15.8 17.8 L17.1 19.1 M6.9 19.1 L8.2 17.8 M15.8 10.2 L17.1 8.9"/>',
}

MARK_GLYPHS = {
    "ok": '<path d="M9 16.5 L14 21.5 L23 11"/>',
    "close": '<path d="M11 11 L21 21 M21 11 L11 21"/>',
}


class Renderer:
    def __init__(self, art_dir, out_dir, skin_dir, work_dir):
        self.art_dir = art_dir
        self.out_dir = out_dir
        self.skin_dir = skin_dir
        self.work = work_dir
        self.counter = 0

    # --- tools -------------------------------------------------------------------------------

    @staticmethod
    def run(*cmd):
        subprocess.run(cmd, check=True)

    def template(self, name, **params):
        with open(os.path.join(self.art_dir, name), encoding="utf-8") as f:
            return string.Template(f.read()).substitute(params)

    def scratch(self, suffix):
        self.counter += 1
        return os.path.join(self.work, f"{self.counter:03d}{suffix}")

    def render(self, svg_text, out_png):
        """SVG text to an RGBA PNG at the drawing's own size."""
        src = self.scratch(".svg")
        with open(src, "w", encoding="utf-8") as f:
            f.write(svg_text)
        os.makedirs(os.path.dirname(out_png), exist_ok=True)
        self.run("rsvg-convert", "--format=png", "-o", out_png, src)
        return out_png

    def flatten_bmp(self, png, bmp, backdrop=CAPTION_COLOUR, extent=None, grey=False):
        """A 24-bit BMP that LoadImage reads: the picture over a solid colour."""
        cmd = ["convert", png, "-background", backdrop]
        if extent:
            cmd += ["-gravity", "center", "-extent", extent]
        cmd += ["-flatten", "-alpha", "off"]
        if grey:
            cmd += ["-colorspace", "Gray", "-colorspace", "sRGB"]
        cmd += ["-type", "TrueColor", "BMP3:" + bmp]
        self.run(*cmd)

    def icon(self, pngs, ico):
        self.run("convert", *pngs, ico)

    def png_out(self, rid, name):
        return os.path.join(self.out_dir, "png", f"{rid}_{name}.png")

    # --- embedded pictures ----------------------------------------------------------------

    def window_pictures(self):
        stars = self.stars()
        raw_bg = self.render(self.template("background.svg").replace("<!--STARS-->", stars),
                             self.scratch(".png"))
        # Corner pixels become exactly the key colour, with no blended fringe.
        self.run("convert", raw_bg, "-channel", "A", "-threshold", "50%", "+channel",
                 "-background", KEY_COLOUR, "-alpha", "remove", "-alpha", "off",
                 "PNG24:" + self.png_out(129, "background"))
        raw_overlay = self.render(self.template("overlay.svg"), self.scratch(".png"))
        self.run("convert", raw_overlay, "(", raw_bg, "-channel", "A", "-threshold", "50%",
                 "+channel", ")", "-compose", "DstIn", "-composite",
                 "PNG32:" + self.png_out(130, "overlay"))
        self.render(self.template("left_panel.svg"), self.png_out(131, "left_panel"))
        self.render(self.template("notice_frame.svg"), self.png_out(132, "notice_frame"))
        self.render(self.template("title_mark.svg"), self.png_out(133, "title_mark"))

    @staticmethod
    def stars():
        rng = random.Random(7)
        out = []
        for _ in range(140):
            x, y = rng.uniform(0, 1024), rng.uniform(0, 300)
            radius = rng.choice([0.6, 0.7, 0.8, 1.0, 1.3])
            opacity = rng.uniform(0.3, 0.95) * (1 - y / 360)
            out.append(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{radius}" fill="#e6fbff" '
                       f'opacity="{opacity:.2f}"/>')
        return "\n    ".join(out)

    def caption_button(self, glyph, state, out_png):
        looks = {
            "normal": dict(plate="#0b151a", plate_opacity="0.55", ring=TEAL, ring_opacity="0.25",
                           ink="#b9c9cd"),
            "hover": dict(plate="#1b8497", plate_opacity="0.85", ring="#8feaf4",
                          ring_opacity="0.9", ink="#ffffff"),
            "pressed": dict(plate="#0d4d59", plate_opacity="0.95", ring=GOLD, ring_opacity="0.9",
                            ink=GOLD),
            "disabled": dict(plate="#151a1c", plate_opacity="0.6", ring="#50585b",
                             ring_opacity="0.5", ink="#5d6669"),
        }
        svg = self.template("caption_button.svg", glyph=GLYPHS[glyph], glyph_name=glyph,
                            state=state, **looks[state])
        return self.render(svg, out_png)

    def start_button(self, state, out_png):
        looks = {
            "normal": dict(face_top="#4fd3e3", face_mid="#1895aa", face_low="#0d7486",
                           face_bottom="#0a5663", rim_top="#fff1c4", rim_bottom="#b8893a",
                           glow="#2fc2d6", glow_opacity="0.55", shine="0.35", text="#ffffff"),
            "hover": dict(face_top="#8beef8", face_mid="#2bb7cb", face_low="#14909f",
                          face_bottom="#0c6a78", rim_top="#fffbe6", rim_bottom="#e0b865",
                          glow="#7ff0ff", glow_opacity="0.95", shine="0.45", text="#fffbea"),
            "pressed": dict(face_top="#0d7486", face_mid="#0b5e6d", face_low="#094f5b",
                            face_bottom="#083f49", rim_top="#b8893a", rim_bottom="#fff1c4",
                            glow="#2fc2d6", glow_opacity="0.3", shine="0.1", text="#e6f7fa"),
            "disabled": dict(face_top="#4a5256", face_mid="#353b3e", face_low="#2b3033",
                             face_bottom="#232729", rim_top="#6d7376", rim_bottom="#3b4043",
                             glow="#000000", glow_opacity="0.4", shine="0.08", text="#7d8589"),
        }
        return self.render(self.template("start_button.svg", state=state, **looks[state]),
                           out_png)

    def link_button(self, label, hover, out_png):
        look = dict(light="0.55", bar="1", bullet=GOLD, ink="#ffe9b5", chevron="0.9") if hover \
            else dict(light="0", bar="0", bullet="#2fc2d6", ink="#c9d8dc", chevron="0.35")
        state = "hover" if hover else "normal"
        return self.render(self.template("link_button.svg", label=label, state=state, **look),
                           out_png)

    def auto_start(self, toggled, hover, out_png):
        look = dict(
            box_fill="#1895aa" if toggled else "#0b151a",
            box_ring="#8feaf4" if hover else ("#2fc2d6" if toggled else "#6f7d82"),
            tick="#ffffff",
            tick_opacity="1" if toggled else "0",
            ink="#ffffff" if hover else "#b9c9cd",
        )
        state = ("toggled" if toggled else "clear") + (", hover" if hover else "")
        return self.render(self.template("auto_start.svg", state=state, **look), out_png)

    def file_check(self, state, out_png):
        looks = {
            "normal": dict(plate="#0b151a", plate_opacity="0.75", ring="#3f7c88", ink="#b9c9cd"),
            "hover": dict(plate="#1b8497", plate_opacity="0.9", ring="#8feaf4", ink="#ffffff"),
            "pressed": dict(plate="#0d4d59", plate_opacity="0.95", ring=GOLD, ink=GOLD),
            "disabled": dict(plate="#151a1c", plate_opacity="0.7", ring="#50585b",
                             ink="#5d6669"),
        }
        return self.render(self.template("file_check.svg", state=state, **looks[state]),
                           out_png)

    def button_pictures(self):
        for rid, glyph in ((134, "close"), (136, "minimize"), (138, "settings")):
            self.caption_button(glyph, "normal", self.png_out(rid, glyph))
            self.caption_button(glyph, "hover", self.png_out(rid + 1, glyph + "_hover"))
        for rid, name, label in LINKS:
            self.link_button(label, False, self.png_out(rid, "link_" + name))
            self.link_button(label, True, self.png_out(rid + 1, f"link_{name}_hover"))
        self.start_button("disabled", self.png_out(150, "start_disabled"))
        self.start_button("normal", self.png_out(151, "start"))
        self.start_button("hover", self.png_out(152, "start_hover"))
        self.auto_start(False, False, self.png_out(153, "auto_start"))
        self.auto_start(False, True, self.png_out(154, "auto_start_hover"))
        self.auto_start(True, False, self.png_out(155, "auto_start_on"))
        self.auto_start(True, True, self.png_out(156, "auto_start_on_hover"))
        self.file_check("normal", self.png_out(157, "file_check"))
        self.file_check("hover", self.png_out(158, "file_check_hover"))

    def emblem(self, size, grey=False):
        colours = dict(crest_top="#2bb7cb", crest_bottom="#0b4c58", gold_top="#fff3cf",
                       gold_bottom="#b5862f")
        if grey:
            colours = dict(crest_top="#8a9294", crest_bottom="#3d4345", gold_top="#e9e9e9",
                           gold_bottom="#8b8b8b")
        return self.render(self.template("emblem.svg", size=size, **colours),
                           self.scratch(".png"))

    def app_icon(self):
        self.icon([self.emblem(s) for s in (16, 24, 32, 48, 64, 256)],
                  os.path.join(self.out_dir, "app.ico"))

    # --- sounds -----------------------------------------------------------------------------

    def sounds(self):
        sound_dir = os.path.join(self.out_dir, "sound")
        os.makedirs(sound_dir, exist_ok=True)
        pcm = ["-r", "44100", "-c", "1", "-b", "16", "-e", "signed-integer"]
        sox = ["sox", "-R", "-D"]
        # Hover: one short, soft pluck.
        self.run(*sox, "-n", *pcm, os.path.join(sound_dir, "hover.wav"), "synth", "0.11",
                 "pluck", "E6", "fade", "0", "0.11", "0.09", "vol", "0.35")
        # Click: two rising notes.
        first, second = self.scratch(".wav"), self.scratch(".wav")
        self.run(*sox, "-n", *pcm, first, "synth", "0.07", "pluck", "A5", "vol", "0.45")
        self.run(*sox, "-n", *pcm, second, "synth", "0.24", "pluck", "E6", "fade", "0", "0.24",
                 "0.2", "vol", "0.5")
        self.run(*sox, first, second, *pcm, os.path.join(sound_dir, "click.wav"))

    # --- loose skin files ---------------------------------------------------------------------

    def skin_files(self):
        skin = os.path.join(self.skin_dir, "skin")
        renewal = os.path.join(self.skin_dir, "Renewal_Skin")
        for folder in (skin, renewal):
            shutil.rmtree(folder, ignore_errors=True)
            os.makedirs(folder)
        self.frame_pieces(skin)
        for glyph in ("minimize", "maximize", "restore", "close"):
            name = "exit" if glyph == "close" else glyph
            for suffix, state in (("", "normal"), ("_on", "pressed"), ("_over", "hover")):
                png = self.caption_button(glyph, state, self.scratch(".png"))
                self.flatten_bmp(png, os.path.join(skin, f"box_{name}{suffix}.bmp"),
                                 extent="26x26")
        self.run("convert", "-size", "80x24", "xc:" + CAPTION_COLOUR, "-fill", "#16323b",
                 "-stroke", TEAL, "-draw", "roundrectangle 0,0 79,23 4,4", "-alpha", "off",
                 "-type", "TrueColor", "BMP3:" + os.path.join(skin, "btn_base.bmp"))
        states = ("normal", "hover", "pressed", "disabled")
        for n, state in enumerate(states, 1):
            self.flatten_bmp(self.start_button(state, self.scratch(".png")),
                             os.path.join(skin, f"시작_{n}.bmp"), backdrop="#05090c")
            self.flatten_bmp(self.file_check(state, self.scratch(".png")),
                             os.path.join(skin, f"파일검사_{n}.bmp"))
            close = self.caption_button("close", state, self.scratch(".png"))
            self.flatten_bmp(close, os.path.join(skin, f"close_{n}.bmp"))
            shutil.copyfile(close, os.path.join(renewal, f"bt_close_{n}.png"))
        sizes = (16, 24, 32)
        self.icon([self.emblem(s) for s in sizes], os.path.join(skin, "skin.ico"))
        self.icon([self.emblem(s, grey=True) for s in sizes],
                  os.path.join(skin, "skin_inactive.ico"))
        for name, plate in (("ok", "#1895aa"), ("close", "#3a4347")):
            pngs = [self.render(self.template("mark_icon.svg", size=s, plate=plate,
                                              glyph=MARK_GLYPHS[name], glyph_name=name),
                                self.scratch(".png")) for s in sizes]
            self.icon(pngs, os.path.join(skin, f"{name}.ico"))

    def frame_pieces(self, skin):
        """The skinned dialog frame: a dark caption with a gold top edge and a teal bottom
        edge, thin borders."""
        def piece(name, size, gradient, draws):
            cmd = ["convert", "-size", size, gradient]
            for colour, shape in draws:
                cmd += ["-fill", colour, "-draw", shape]
            cmd += ["-alpha", "off", "-type", "TrueColor", "BMP3:" + os.path.join(skin, name)]
            self.run(*cmd)

        caption = "gradient:#243a44-#0a1318"
        edges = [(GOLD, "line 0,0 47,0"), (TEAL, "line 0,33 47,33")]
        piece("caption_left.bmp", "48x34", caption, edges + [(GOLD, "line 0,0 0,33")])
        piece("caption_center.bmp", "8x34", caption, [(GOLD, "line 0,0 7,0"),
                                                       (TEAL, "line 0,33 7,33")])
        piece("caption_right.bmp", "48x34", caption, edges + [(GOLD, "line 47,0 47,33")])
        side = "xc:#0a1318"
        piece("frame_left.bmp", "4x16", side, [(GOLD, "line 0,0 0,15")])
        piece("frame_right.bmp", "4x16", side, [(GOLD, "line 3,0 3,15")])
        piece("frame_bottom.bmp", "16x4", side, [(GOLD, "line 0,3 15,3")])
        piece("frame_leftbottom.bmp", "4x4", side, [(GOLD, "line 0,0 0,3"),
                                                     (GOLD, "line 0,3 3,3")])
        piece("frame_rightbottom.bmp", "4x4", side, [(GOLD, "line 3,0 3,3"),
                                                      (GOLD, "line 0,3 3,3")])

    # --- sheets to look at ----------------------------------------------------------------------

    def previews(self):
        """The window as it will look (pictures and buttons in place), and every button state."""
        p = lambda rid, name: self.png_out(rid, name)  # noqa: E731
        layers = [(p(130, "overlay"), 0, 0), (p(133, "title_mark"), 478, 4),
                  (p(131, "left_panel"), 0, 30), (p(132, "notice_frame"), 778, 310),
                  (p(150, "start_disabled"), 780, 490), (p(134, "close"), 970, 0),
                  (p(137, "minimize_hover"), 944, 0), (p(138, "settings"), 918, 0),
                  (p(155, "auto_start_on"), 780, 455), (p(151, "start"), 780, 490),
                  (p(157, "file_check"), 685, 500)]
        for n, (rid, name, _) in enumerate(LINKS):
            hover = n == 1  # one link shown as under the cursor
            picture = p(rid + 1, f"link_{name}_hover") if hover else p(rid, "link_" + name)
            layers.append((picture, 0, 150 + 35 * n))
        cmd = ["convert", p(129, "background")]
        for png, x, y in layers:
            cmd += [png, "-geometry", f"+{x}+{y}", "-composite"]
        cmd.append(os.path.join(self.out_dir, "window_preview.png"))
        self.run(*cmd)

        pngs = sorted(f for f in os.listdir(os.path.join(self.out_dir, "png"))
                      if int(f.split("_")[0]) >= 133)
        self.run("montage", "-background", "#3c464c", "-fill", "#ffffff", "-pointsize", "10",
                 *[arg for f in pngs for arg in ("-label", f[:-4],
                                                 os.path.join(self.out_dir, "png", f))],
                 "-tile", "4x", "-geometry", "232x72>+10+6",
                 os.path.join(self.out_dir, "button_sheet.png"))


def main():
    args = [a for a in sys.argv[1:] if a != "--previews"]
    art_dir, out_dir, skin_dir = args[:3]
    os.makedirs(os.path.join(out_dir, "png"), exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="svt-art-") as work:
        r = Renderer(art_dir, out_dir, skin_dir, work)
        r.window_pictures()
        r.button_pictures()
        r.app_icon()
        r.sounds()
        r.skin_files()
        if "--previews" in sys.argv[1:]:
            r.previews()


if __name__ == "__main__":
    main()
