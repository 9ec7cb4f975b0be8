# Sourced by install-deps.sh (and its test): turns the machine's own apt
# package sources into the matching source-package (deb-src) entries, so that
# `apt-get source` fetches from wherever this machine's packages come from.

# lf_deb_src_list FILE...
# Reads one-line lists (`deb [options] URI SUITE [COMPONENT...]`, any file not
# ending in .sources) and deb822 stanzas (files ending in .sources) and prints
# a deb822 list of deb-src stanzas: one for each `deb` entry, with its URI,
# suites, components and Signed-By, leaving out suites of a URI that already
# have a deb-src entry and stanzas marked `Enabled: no`. Prints nothing when
# every entry has its sources already; exits with 2 when the files hold no
# `deb` entry at all. Missing files are skipped.
lf_deb_src_list() {
  local f files=()
  for f in "$@"; do [ -f "$f" ] && files+=("$f"); done
  [ "${#files[@]}" -gt 0 ] || return 2
  awk '
    function trim(s) { sub(/^[ \t]+/, "", s); sub(/[ \t]+$/, "", s); return s }
    function has_word(list, w,   n, i, a) {
      n = split(list, a, /[ \t]+/)
      for (i = 1; i <= n; i++) if (a[i] == w) return 1
      return 0
    }
    # One source: its type (deb or deb-src), URIs, suites, components and
    # Signed-By value (which may span lines in a deb822 file).
    function add(type, uris, suites, comps, signed,   n, i, m, j, u, s) {
      if (type == "deb-src") {
        n = split(uris, u, /[ \t]+/); m = split(suites, s, /[ \t]+/)
        for (i = 1; i <= n; i++) for (j = 1; j <= m; j++) have[u[i] " " s[j]] = 1
        return
      }
      count++
      e_uris[count] = uris; e_suites[count] = suites; e_comps[count] = comps; e_signed[count] = signed
    }
    function end_stanza() {
      if (uris != "" && suites != "" && tolower(enabled) != "no") {
        if (has_word(types, "deb")) add("deb", uris, suites, comps, signed)
        if (has_word(types, "deb-src")) add("deb-src", uris, suites, comps, signed)
      }
      types = uris = suites = comps = signed = enabled = field = ""
    }
    FNR == 1 { if (deb822) end_stanza(); deb822 = FILENAME ~ /\.sources$/ }

    # deb822: stanzas of "Field: value" lines, continued by indented lines,
    # separated by blank lines.
    deb822 && /^#/ { next }
    deb822 && /^[ \t]*$/ { end_stanza(); next }
    deb822 && /^[ \t]/ {
      if (field == "signed-by") signed = signed "\n" $0
      else if (field == "types") types = types " " trim($0)
      else if (field == "uris") uris = uris " " trim($0)
      else if (field == "suites") suites = suites " " trim($0)
      else if (field == "components") comps = comps " " trim($0)
      next
    }
    deb822 {
      colon = index($0, ":")
      if (colon == 0) next
      field = tolower(trim(substr($0, 1, colon - 1)))
      value = trim(substr($0, colon + 1))
      if (field == "types") types = value
      else if (field == "uris") uris = value
      else if (field == "suites") suites = value
      else if (field == "components") comps = value
      else if (field == "signed-by") signed = value
      else if (field == "enabled") enabled = value
      next
    }

    # One-line format: deb [ options ] URI SUITE [COMPONENT...]
    {
      sub(/#.*/, "")
      if ($1 != "deb" && $1 != "deb-src") next
      line = $0
      sub(/^[ \t]*deb(-src)?[ \t]+/, "", line)
      opts = ""
      if (substr(line, 1, 1) == "[") {
        close_at = index(line, "]")
        if (close_at == 0) next
        opts = substr(line, 2, close_at - 2)
        line = substr(line, close_at + 1)
      }
      n = split(trim(line), w, /[ \t]+/)
      if (n < 2) next
      comps = ""
      for (i = 3; i <= n; i++) comps = comps (comps == "" ? "" : " ") w[i]
      signed = ""
      k = split(opts, o, /[ \t]+/)
      for (i = 1; i <= k; i++)
        if (tolower(substr(o[i], 1, 10)) == "signed-by=") signed = substr(o[i], 11)
      add($1, w[1], w[2], comps, signed)
    }

    END {
      if (deb822) end_stanza()
      if (count == 0) exit 2
      for (i = 1; i <= count; i++) {
        n = split(e_uris[i], u, /[ \t]+/)
        for (j = 1; j <= n; j++) {
          m = split(e_suites[i], s, /[ \t]+/)
          wanted = ""
          for (k = 1; k <= m; k++)
            if (!((u[j] " " s[k]) in have)) { wanted = wanted (wanted == "" ? "" : " ") s[k]; have[u[j] " " s[k]] = 1 }
          if (wanted == "") continue
          stanza = "Types: deb-src\nURIs: " u[j] "\nSuites: " wanted "\n"
          if (e_comps[i] != "") stanza = stanza "Components: " e_comps[i] "\n"
          # A key written inline starts on the next line.
          if (e_signed[i] != "") stanza = stanza "Signed-By:" (e_signed[i] ~ /^\n/ ? "" : " ") e_signed[i] "\n"
          printf "%s%s", (printed++ ? "\n" : ""), stanza
        }
      }
    }
  ' "${files[@]}"
}
