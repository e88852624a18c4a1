# Apt entries of the project's own, derived from the machine's Debian entry, so that the repository
# names no mirror: the same mirror and key serve the source packages and the backports suite.
# Sourced by the scripts that need one:
#   debian_sources_has TYPE SUITE [FILE...]      true when an enabled entry has that type and suite
#   debian_sources_stanza TYPES SUITES [FILE...] deb822 stanzas for those suites: each on the mirror
#                                                and key of the machine's enabled deb entry for it,
#                                                or else of its "deb ... bookworm" entry
#   debian_sources_add NAME TYPES SUITES         writes those stanzas, for the suites no other entry
#                                                of that type has yet, to sources.list.d/NAME.sources
# FILE defaults to the machine's sources.list and sources.list.d; both formats are read.

debian_sources_release=bookworm

debian_sources_files() {
  if [[ $# -gt 0 ]]; then
    printf '%s\n' "$@"
    return
  fi
  local file
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [[ -f $file ]] && printf '%s\n' "$file"
  done
}

# One line per type and suite of every enabled entry: TYPE URI SUITE KEY (KEY "-" when the entry
# names none, so apt's own trusted keys apply).
debian_sources_entries() {
  local file
  while IFS= read -r file; do
    if [[ $file == *.sources ]]; then
      awk '
        BEGIN { RS = ""; FS = "\n" }
        {
          types = ""; uris = ""; suites = ""; key = "-"; enabled = "yes"; field = ""
          for (i = 1; i <= NF; i++) {
            line = $i
            if (line ~ /^#/) continue
            if (line ~ /^[ \t]/) continue  # continuation of a multi-line field (an inline key)
            name = tolower(line); sub(/:.*/, "", name)
            value = line; sub(/^[^:]*:[ \t]*/, "", value); sub(/[ \t]+$/, "", value)
            if (name == "types") types = value
            else if (name == "uris") uris = value
            else if (name == "suites") suites = value
            else if (name == "signed-by" && value != "") key = value
            else if (name == "enabled") enabled = tolower(value)
          }
          if (enabled == "no" || uris == "") next
          split(uris, uri_list, /[ \t]+/)
          nt = split(types, type_list, /[ \t]+/)
          ns = split(suites, suite_list, /[ \t]+/)
          for (t = 1; t <= nt; t++)
            for (s = 1; s <= ns; s++)
              print type_list[t], uri_list[1], suite_list[s], key
        }' "$file"
    else
      awk '
        /^[ \t]*(#|$)/ { next }
        $1 == "deb" || $1 == "deb-src" {
          key = "-"; i = 2
          if ($2 ~ /^\[/) {
            options = ""
            for (; i <= NF; i++) { options = options " " $i; if ($i ~ /\]$/) { i++; break } }
            gsub(/[][]/, "", options)
            n = split(options, option_list, /[ \t]+/)
            for (o = 1; o <= n; o++)
              if (option_list[o] ~ /^signed-by=/) { key = option_list[o]; sub(/^signed-by=/, "", key) }
          }
          if (i + 1 <= NF) print $1, $i, $(i + 1), key
        }' "$file"
    fi
  done < <(debian_sources_files "$@")
}

debian_sources_has() {
  local type=$1 suite=$2
  shift 2
  debian_sources_entries "$@" | awk -v type="$type" -v suite="$suite" \
    '$1 == type && $3 == suite { found = 1 } END { exit !found }'
}

debian_sources_stanza() {
  local types=$1 suites=$2
  shift 2
  local entries
  entries=$(debian_sources_entries "$@")
  if ! awk -v release="$debian_sources_release" '$1 == "deb" && $3 == release { found = 1 } END { exit !found }' <<<"$entries"; then
    echo "debian_sources.sh: no enabled \"deb ... $debian_sources_release\" entry in the apt sources to take the mirror from" >&2
    return 1
  fi
  # A suite the machine takes binaries from keeps that entry's mirror and key (the security archive
  # has its own); any other suite goes on the release's. One stanza per mirror and key, suites in the
  # order given.
  awk -v release="$debian_sources_release" -v types="$types" -v suites="$suites" '
    $1 == "deb" && !($3 in mirror) { mirror[$3] = $2; key[$3] = $4 }
    END {
      n = split(suites, wanted, /[ \t]+/)
      for (i = 1; i <= n; i++) {
        suite = wanted[i]
        if (suite == "") continue
        source = (suite in mirror) ? suite : release
        group = mirror[source] " " key[source]
        if (!(group in listed)) { listed[group] = ""; order[++groups] = group; uri[group] = mirror[source]; signed[group] = key[source] }
        listed[group] = listed[group] (listed[group] == "" ? "" : " ") suite
      }
      for (g = 1; g <= groups; g++) {
        group = order[g]
        if (g > 1) print ""
        printf "Types: %s\nURIs: %s\nSuites: %s\nComponents: main\n", types, uri[group], listed[group]
        if (signed[group] != "-") printf "Signed-By: %s\n", signed[group]
      }
    }' <<<"$entries"
}

debian_sources_add() {
  local name=$1 types=$2 suites=$3 suite stanza missing=()
  local own=/etc/apt/sources.list.d/$name.sources others=() file
  # The entry's own file does not count: it is written whole, for every suite wanted.
  while IFS= read -r file; do
    [[ $file == "$own" ]] || others+=("$file")
  done < <(debian_sources_files)
  for suite in $suites; do
    [[ ${#others[@]} -gt 0 ]] && debian_sources_has "${types%% *}" "$suite" "${others[@]}" || missing+=("$suite")
  done
  [[ ${#missing[@]} -gt 0 ]] || return 0
  stanza=$(debian_sources_stanza "$types" "${missing[*]}" "${others[@]}") || return 1
  if [[ -f $own && $(cat "$own") == "$stanza" ]]; then
    return 0
  fi
  local sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  printf '%s\n' "$stanza" | "${sudo_cmd[@]}" tee "$own" >/dev/null
  "${sudo_cmd[@]}" apt-get update
}
