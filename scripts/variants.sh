# Sourced by run.sh, install_deps.sh and fresh_debian_check.sh: the variants run.sh runs, read from the
# table of back ends (platform/backends.tsv). A desktop back end runs natively as <token> and in the
# Windows cross build as <token>-windows; a Windows-only one runs in the Windows build as <token>; a
# browser one runs as <token> in the web build's page (preset web, program the page's folder).
#   variant_names               prints the variants, natives first, then the Windows build's
#   resolve_variant VARIANT     sets preset, program and report; fails for a variant there is not

backend_table_file="$(dirname "${BASH_SOURCE[0]}")/../platform/backends.tsv"

# Each back end as "token report system", one a line.
backend_rows() {
  local token driver name report system dll
  while IFS=$'\t' read -r token driver name report system dll; do
    [[ -z $token || $token == \#* ]] && continue
    echo "$token $report $system"
  done <"$backend_table_file"
}

variant_names() {
  local token report system natives=() windows=() cross=() browsers=()
  while read -r token report system; do
    if [[ $system == windows ]]; then
      windows+=("$token")
    elif [[ $system == browser ]]; then
      browsers+=("$token")
    else
      natives+=("$token")
      cross+=("$token-windows")
    fi
  done < <(backend_rows)
  echo "${natives[@]}" "${windows[@]}" "${cross[@]}" "${browsers[@]}"
}

resolve_variant() {
  local token row_report system
  while read -r token row_report system; do
    if [[ $system == desktop && $1 == "$token" ]]; then
      preset=linux program=spritebench-$token
    elif [[ $system == browser && $1 == "$token" ]]; then
      preset=web program=spritebench-$token
    elif [[ ($system == windows && $1 == "$token") || ($system == desktop && $1 == "$token-windows") ]]; then
      preset=windows program=spritebench-$token.exe
    else
      continue
    fi
    report=$row_report
    return 0
  done < <(backend_rows)
  return 1
}
