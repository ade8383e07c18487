# bash completion for quarrix-find                            -*- shell-script -*-
# Options, their values, and file names for FILESPEC. bash-completion's
# helpers split --format=grep at the '=' and complete names with blanks whole.

_quarrix_find() {
  local cur prev words cword split
  _init_completion -s || return

  case $prev in
    --format) COMPREPLY=($(compgen -W 'window grep' -- "$cur")); return ;;
    --time-style) COMPREPLY=($(compgen -W 'locale iso' -- "$cur")); return ;;
    --color | --colour)
      # Its value only ever follows an '='.
      if [[ $split == true ]]; then
        COMPREPLY=($(compgen -W 'auto always never' -- "$cur"))
        return
      fi
      ;;
    --from | --to) return ;;  # a date: YYYY-MM-DD [HH:MM[:SS]]
    --size) return ;;  # [+-]N[kMG]
    -j | --threads) return ;;  # a number of threads
    -A | --after-context | -B | --before-context | -C | --context) return ;;  # a number of lines
    --exclude-dir) _filedir -d; return ;;
    --include | --exclude) return ;;  # a mask of file names
  esac
  [[ $split == true ]] && return

  if [[ $cur == -* ]]; then
    local options='-r --recursive --subdirs --subfolders -i --ignore-case
      -q --quiet --silent --no-progress --quiet-status -s --no-messages --format=
      -l --files-with-matches -0 --null -h --no-filename --time-style= --color --colour
      --color= --colour= --from --to --stats --help -V --version
      --case-sensitive -E --regexp -w --word-regexp --size= -H --hidden --exclude-dir=
      --include= --exclude= -x --one-file-system -j --threads= -A --after-context= -B --before-context=
      -C --context='
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
    [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
    return
  fi

  # FILESPEC is a folder and a mask: complete the folder part.
  _filedir
}

complete -F _quarrix_find quarrix-find
