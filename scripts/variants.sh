# Sourced by run.sh, install_deps.sh and fresh_debian_check.sh: the variants run.sh runs, read from the
# table of back ends (platform/backends.tsv). A back end that exists outside Windows runs natively as
# <token> and in the Windows cross build as <token>-windows; a Windows-only one runs in the Windows
# build as <token>.
#   variant_names               prints the variants, natives first, then the Windows build's
#   resolve_variant VARIANT     sets preset, program and report; fails for a variant there is not

backend_table_file="$(dirname "${BASH_SOURCE[0]}")/../platform/backends.tsv"

# Each back end as "token report windows_only", one a line.
backend_rows() {
  local token driver name report windows_only dll
  while IFS=$'\t' read -r token driver name report windows_only dll; do
    [[ -z $token || $token == \#* ]] && continue
    echo "$token $report $windows_only"
  done <"$backend_table_file"
}

variant_names() {
  local token report windows_only natives=() windows=() cross=()
  while read -r token report windows_only; do
    if [[ $windows_only == yes ]]; then
      windows+=("$token")
    else
      natives+=("$token")
      cross+=("$token-windows")
    fi
  done < <(backend_rows)
  echo "${natives[@]}" "${windows[@]}" "${cross[@]}"
}

resolve_variant() {
  local token row_report windows_only
  while read -r token row_report windows_only; do
    if [[ $windows_only == no && $1 == "$token" ]]; then
      preset=linux program=spritebench-$token
    elif [[ ($windows_only == yes && $1 == "$token") || ($windows_only == no && $1 == "$token-windows") ]]; then
      preset=windows program=spritebench-$token.exe
    else
      continue
    fi
    report=$row_report
    return 0
  done < <(backend_rows)
  return 1
}
