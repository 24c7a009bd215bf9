# bash completion for brambolt and its companion programs. The same file is
# installed under each program's name, so that bash-completion's lazy
# loading finds it for whichever is completed first.

# One line per program: its name, then its long options other than --help
# and --version, as its --help lists them.
_brambolt_programs="\
brambolt --dat-dir --landblocks --region-did --out --throttle-ms --jobs --verbose --mode
brambolt-verify --out --dat-dir --mode --region-did
brambolt-synth --out --force --seed --landblocks --whole-world --min-archive-mib --min-portal-mib --min-cell-mib --min-local-mib
brambolt-preview --dat-dir --landblock --mode --region-did --svg --show-dropped
brambolt-map --out --png --diff
brambolt-explain --dat-dir --landblock --mode --region-did --json
brambolt-diff --tolerance --json"

# Prints the long options of program $1.
_brambolt_options() {
  local program options
  while read -r program options; do
    if [[ $program == "$1" ]]; then
      printf '%s\n' --help --version $options
      return
    fi
  done <<<"$_brambolt_programs"
}

# Sets COMPREPLY to the paths starting with $2 that `compgen $1` gives.
# Readline quotes them and marks directories.
_brambolt_paths() {
  mapfile -t COMPREPLY < <(compgen "$1" -- "$2")
  # compopt only works while bash is completing.
  compopt -o filenames 2>/dev/null || true
}

# Sets COMPREPLY to "@" and the files and directories starting with $1,
# directories ending in "/" so that completion goes on inside them (readline
# cannot tell that "@dir" names a directory).
_brambolt_list_files() {
  local path
  COMPREPLY=()
  while IFS= read -r path; do
    if [[ -d $path ]]; then
      COMPREPLY+=("@$path/")
      compopt -o nospace 2>/dev/null || true
    else
      COMPREPLY+=("@$path")
    fi
  done < <(compgen -f -- "$1")
}

_brambolt() {
  local program=${COMP_WORDS[0]##*/}
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=""
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
  # bash splits "--mode=st" into "--mode", "=", "st".
  if [[ $cur == "=" ]]; then
    cur=""
  elif [[ $prev == "=" && COMP_CWORD -gt 1 ]]; then
    prev=${COMP_WORDS[COMP_CWORD - 2]}
  fi
  COMPREPLY=()

  case $prev in
    --dat-dir | --out | --diff)
      _brambolt_paths -d "$cur"
      return
      ;;
    --mode)
      mapfile -t COMPREPLY < <(compgen -W "ace-compat strict" -- "$cur")
      return
      ;;
    --landblocks)
      # Ids cannot be guessed; a list file can.
      if [[ $cur == @* ]]; then
        _brambolt_list_files "${cur#@}"
      fi
      return
      ;;
    --svg | --png)
      _brambolt_paths -f "$cur"
      return
      ;;
    --region-did | --throttle-ms | --jobs | --seed | --landblock | --min-*-mib | --tolerance)
      return
      ;;
  esac

  # brambolt-diff's two operands are output directories.
  if [[ $program == brambolt-diff && $cur != -* ]]; then
    _brambolt_paths -d "$cur"
    return
  fi
  mapfile -t COMPREPLY < <(compgen -W "$(_brambolt_options "$program")" -- "$cur")
}

while read -r _brambolt_program _; do
  complete -F _brambolt "$_brambolt_program"
done <<<"$_brambolt_programs"
unset _brambolt_program
